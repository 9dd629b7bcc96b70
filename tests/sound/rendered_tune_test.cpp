// A tune rendered ahead holds the whole of the music without gaps, reads back the same samples
// however it is read, and ends soon after its last note; its renderer, however it fails, is
// bounded in time and output, fails the tune only as a refused file does, and leaves no
// process behind.
#include <sys/wait.h>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "sound/audio_output.h"
#include "sound/gm_synth.h"
#include "sound/mci_error.h"
#include "sound/rendered_tune.h"
#include "sound/tune_synthesis.h"
#include "sound_test_support.h"

using namespace zumbra::sound;
using namespace zumbra::sound::testing;

class RenderedTuneTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void theFlightMusicIsRenderedWholeAndReadsBackAcrossChunks();
  void aShortTuneEndsSoonAfterItsLastNote();
  void droppingTheTuneMidRenderEndsItsRenderer();
  void aRendererThatNeverTakesTheTuneFailsIt_data();
  void aRendererThatNeverTakesTheTuneFailsIt();
  void aRendererThatStopsHalfWayLeavesTheTuneCutShort_data();
  void aRendererThatStopsHalfWayLeavesTheTuneCutShort();

 private:
  std::unique_ptr<RenderedTune> Render(const QString& midi_path);
  // A stand-in renderer: a shell script doing what `body` says.
  TuneRendering FakeRenderer(const QString& body);

  std::unique_ptr<QTemporaryDir> dir_;
  TuneRendering rendering_;
};

namespace {

// The renderer's reports as a shell's printf writes them: a little-endian 64-bit count.
const char kReportZero[] = R"(printf '\0\0\0\0\0\0\0\0')";
const char kReportThousand[] = R"(printf '\350\003\0\0\0\0\0\0')";
const char kReportEverything[] = R"(printf '\377\377\377\377\377\377\377\177')";

// Whether this process has a child left, running or waiting to be reaped.
bool HasChildLeft() {
  return !(::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD);
}

}  // namespace

void RenderedTuneTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  const auto found = TuneRendering::Find();
  QVERIFY2(found, "the tune renderer should lie beside the test");
  rendering_ = *found;
}

void RenderedTuneTest::cleanup() {
  qunsetenv(GmSynth::kSoundFontVariable);
  QVERIFY2(!HasChildLeft(), "the renderer was waited for");
  dir_.reset();
}

std::unique_ptr<RenderedTune> RenderedTuneTest::Render(const QString& midi_path) {
  auto tune = std::make_unique<RenderedTune>(rendering_, midi_path.toStdString());
  tune->AwaitStart("refused");
  return tune;
}

TuneRendering RenderedTuneTest::FakeRenderer(const QString& body) {
  const QString path = dir_->path() + "/renderer";
  const QByteArray script = "#!/bin/sh\n" + body.toUtf8() + "\n";
  WriteBytes(path, {script.begin(), script.end()});
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  TuneRendering fake = rendering_;
  fake.program = path.toStdString();
  fake.ready_within = std::chrono::milliseconds(300);
  fake.render_within = std::chrono::milliseconds(600);
  return fake;
}

void RenderedTuneTest::theFlightMusicIsRenderedWholeAndReadsBackAcrossChunks() {
  const auto tune = Render(GeneratedDir() + "/flight.mid");
  QTRY_VERIFY_WITH_TIMEOUT(tune->Complete(), 30000);
  const long seconds = tune->Length() / AudioOutput::kSampleRate;
  QVERIFY2(seconds >= 60 && seconds <= 120, "about a minute and a half of music");
  // One read spanning the whole tune: every sample comes back, and the music is never
  // silent for a whole second.
  std::vector<std::int16_t> all(static_cast<std::size_t>(tune->Length()) + 100);
  QCOMPARE(tune->Read(0, all.data(), static_cast<int>(all.size())), tune->Length());
  for (long second = 0; second < 80; ++second) {  // the tune's last bar starts after 80 s
    const auto from = all.begin() + second * AudioOutput::kSampleRate;
    const auto loudest = std::max_element(from, from + AudioOutput::kSampleRate,
                                          [](int a, int b) { return std::abs(a) < std::abs(b); });
    QVERIFY2(std::abs(*loudest) > 1000, qPrintable(QString("second %1 is silent").arg(second)));
  }
  // Small reads agree with the big one, also where one of the renderer's chunks gives way to
  // the next.
  std::vector<std::int16_t> piece(1000);
  for (long from : {0L, 65000L, 65536L - 1, 131000L}) {
    QCOMPARE(tune->Read(from, piece.data(), 1000), 1000);
    QVERIFY(std::equal(piece.begin(), piece.end(), all.begin() + from));
  }
  QCOMPARE(tune->Read(tune->Length(), piece.data(), 1000), 0);
}

void RenderedTuneTest::aShortTuneEndsSoonAfterItsLastNote() {
  WriteBytes(dir_->path() + "/short.mid", ShortTuneMidi());
  const auto tune = Render(dir_->path() + "/short.mid");
  QTRY_VERIFY_WITH_TIMEOUT(tune->Complete(), 10000);
  QVERIFY(tune->Length() > AudioOutput::kSampleRate / 5);
  // The synthesiser's player reports its end a few seconds after the last event at most.
  QVERIFY2(tune->Length() <= 6 * AudioOutput::kSampleRate, "does not run on long after the note");
}

void RenderedTuneTest::droppingTheTuneMidRenderEndsItsRenderer() {
  auto tune = Render(GeneratedDir() + "/flight.mid");
  QVERIFY(!tune->Complete());
  tune.reset();  // ends the renderer and waits for it; a hang here fails by its time-out
  QVERIFY(!HasChildLeft());
}

void RenderedTuneTest::aRendererThatNeverTakesTheTuneFailsIt_data() {
  QTest::addColumn<QString>("renderer");  // a shell script's body; empty for the real one
  QTest::addColumn<QString>("font");      // the sound font the real one is given
  QTest::newRow("no sound font") << "" << "missing";
  QTest::newRow("a damaged sound font") << "" << "damaged";
  QTest::newRow("a tune the renderer refuses") << "" << "refusing";
  QTest::newRow("no renderer") << "missing" << "";
  QTest::newRow("killed before it reports") << "kill -9 $$" << "";
  QTest::newRow("ending without a report") << "exit 0" << "";
  QTest::newRow("a report cut short") << R"(printf '\0\0\0')" << "";
  QTest::newRow("hanging without a report") << "exec sleep 60" << "";
}

void RenderedTuneTest::aRendererThatNeverTakesTheTuneFailsIt() {
  QFETCH(QString, renderer);
  QFETCH(QString, font);
  QString music = GeneratedDir() + "/flight.mid";
  TuneRendering how = rendering_;
  if (!renderer.isEmpty()) how = FakeRenderer(renderer);
  if (renderer == "missing") how.program = (dir_->path() + "/none").toStdString();
  if (font == "missing") qputenv(GmSynth::kSoundFontVariable, dir_->path().toLocal8Bit() + "/none");
  if (font == "damaged") {
    WriteBytes(dir_->path() + "/cut.sf2", {'R', 'I', 'F', 'F', 16, 0, 0, 0, 's', 'f', 'b', 'k'});
    qputenv(GmSynth::kSoundFontVariable, dir_->path().toLocal8Bit() + "/cut.sf2");
  }
  if (font == "refusing") {  // a format the renderer's own check of the file refuses
    std::vector<std::uint8_t> midi = ShortTuneMidi();
    midi[9] = 7;
    music = dir_->path() + "/format7.mid";
    WriteBytes(music, midi);
  }
  RenderedTune tune(how, music.toStdString());
  try {
    tune.AwaitStart("Cannot play the MIDI file");
    QFAIL("the tune should have failed");
  } catch (const EMCIDeviceError& error) {
    QCOMPARE(QString(error.what()), QString("Cannot play the MIDI file"));
  }
  QVERIFY(tune.Complete());
  QCOMPARE(tune.Length(), 0L);
}

void RenderedTuneTest::aRendererThatStopsHalfWayLeavesTheTuneCutShort_data() {
  QTest::addColumn<QString>("renderer");
  QTest::addColumn<long>("length");
  const QString first = QString(kReportZero) + "\nhead -c 1000 /dev/urandom >&3\n" + kReportThousand;
  QTest::newRow("killed") << first + "\nkill -9 $$" << 1000L;
  QTest::newRow("hanging") << first + "\nexec sleep 60" << 1000L;
  QTest::newRow("hanging after closing its reports") << first + "\nexec >&-\nexec sleep 60" << 1000L;
  // The output cannot grow: the writing fails at its end, and no report goes beyond it.
  QTest::newRow("writing and reporting past the longest tune")
      << QString(kReportZero) + "\nhead -c 20000000 /dev/zero >&3\n" + kReportEverything
      << zumbra::sound::tune::kLongestSamples;
}

void RenderedTuneTest::aRendererThatStopsHalfWayLeavesTheTuneCutShort() {
  QFETCH(QString, renderer);
  QFETCH(long, length);
  RenderedTune tune(FakeRenderer(renderer), "unused.mid");
  tune.AwaitStart("refused");
  QTRY_VERIFY_WITH_TIMEOUT(tune.Complete(), 10000);
  QCOMPARE(tune.Length(), length);
  std::vector<std::int16_t> samples(2000);
  QCOMPARE(tune.Read(0, samples.data(), 2000), static_cast<int>(length < 2000 ? length : 2000));
}

QTEST_GUILESS_MAIN(RenderedTuneTest)
#include "rendered_tune_test.moc"
