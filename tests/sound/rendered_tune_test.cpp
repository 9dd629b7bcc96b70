// A tune rendered ahead holds the whole of the music without gaps, reads back the same samples
// however it is read, ends soon after its last note, and lets go of its worker when dropped.
#include <QTest>

#include <algorithm>
#include <memory>

#include "sound/audio_output.h"
#include "sound/gm_synth.h"
#include "sound/rendered_tune.h"
#include "sound_test_support.h"

using namespace zumbra::sound;
using namespace zumbra::sound::testing;

class RenderedTuneTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void theFlightMusicIsRenderedWholeAndReadsBackAcrossChunks();
  void aShortTuneEndsSoonAfterItsLastNote();
  void droppingTheTuneMidRenderStopsItsWorker();

 private:
  std::unique_ptr<RenderedTune> Render(const std::vector<std::uint8_t>& midi);
  std::shared_ptr<GmSynth> synth_;
};

void RenderedTuneTest::init() {
  synth_ = GmSynth::Load(GmSynth::FindSoundFont(), AudioOutput::kSampleRate);
  QVERIFY2(synth_, "the General MIDI sound font should load");
}

std::unique_ptr<RenderedTune> RenderedTuneTest::Render(const std::vector<std::uint8_t>& midi) {
  return std::make_unique<RenderedTune>(std::move(synth_), midi, AudioOutput::kSampleRate,
                                        "refused");
}

void RenderedTuneTest::theFlightMusicIsRenderedWholeAndReadsBackAcrossChunks() {
  const auto tune = Render(ReadBytes(GeneratedDir() + "/flight.mid"));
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
  // Small reads agree with the big one, also where one block of storage gives way to the next.
  std::vector<std::int16_t> piece(1000);
  for (long from : {0L, 65000L, 65536L - 1, 131000L}) {
    QCOMPARE(tune->Read(from, piece.data(), 1000), 1000);
    QVERIFY(std::equal(piece.begin(), piece.end(), all.begin() + from));
  }
  QCOMPARE(tune->Read(tune->Length(), piece.data(), 1000), 0);
}

void RenderedTuneTest::aShortTuneEndsSoonAfterItsLastNote() {
  const auto tune = Render(ShortTuneMidi());
  QTRY_VERIFY_WITH_TIMEOUT(tune->Complete(), 10000);
  QVERIFY(tune->Length() > AudioOutput::kSampleRate / 5);
  // The synthesiser's player reports its end a few seconds after the last event at most.
  QVERIFY2(tune->Length() <= 6 * AudioOutput::kSampleRate, "does not run on long after the note");
}

void RenderedTuneTest::droppingTheTuneMidRenderStopsItsWorker() {
  auto tune = Render(ReadBytes(GeneratedDir() + "/flight.mid"));
  tune.reset();  // joins the worker; a hang here fails the test by its time-out
}

QTEST_GUILESS_MAIN(RenderedTuneTest)
#include "rendered_tune_test.moc"
