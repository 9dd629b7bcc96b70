// The sound files the build makes are what the players and the usual tools accept, and the
// same bytes come out of every run of the generator.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "sound/gm_synth.h"
#include "sound/midi_file_check.h"
#include "sound_test_support.h"

using namespace zumbra::sound;
using namespace zumbra::sound::testing;

// Checks the build's sound files with outside tools and the MIDI check with damaged input.
// Durations come from soxi, and the music is first rendered to a wave file by fluidsynth so that
// soxi can measure it. The generator is run again into a fresh directory and its output compared
// byte for byte with the build's. The MIDI check gets one good tune and inputs mostly derived from
// it by a single change, so a wrong verdict points at that change.
class SoundFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void effectsAreWavesOfTheRightLength_data();
  void effectsAreWavesOfTheRightLength();
  void musicIsAWellFormedMidiFile();
  void musicLastsOneToTwoMinutesOnASynthesiser();
  void generatorMakesTheSameBytesEveryTime();
  void midiCheckRejectsDamagedFiles_data();
  void midiCheckRejectsDamagedFiles();
};

namespace {

// The duration sox reads from an audio file, or -1 when it cannot parse it.
double SoxDuration(const QString& path) {
  QProcess soxi;
  soxi.start("soxi", {"-D", path});
  // A soxi that cannot start, hangs past ten seconds or rejects the file gives -1, which lies
  // below every lower bound used here, so the caller's range check fails.
  if (!soxi.waitForFinished(10000) || soxi.exitCode() != 0) return -1;
  bool ok = false;
  const double seconds = soxi.readAllStandardOutput().trimmed().toDouble(&ok);
  return ok ? seconds : -1;
}

}  // namespace

void SoundFilesTest::effectsAreWavesOfTheRightLength_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<double>("shortest");
  QTest::addColumn<double>("longest");
  QTest::newRow("spray hiss") << "zusnd1.wav" << 0.3 << 0.5;
  QTest::newRow("can clank") << "zusnd2.wav" << 0.5 << 0.8;
}

void SoundFilesTest::effectsAreWavesOfTheRightLength() {
  QFETCH(QString, file);
  QFETCH(double, shortest);
  QFETCH(double, longest);
  const double seconds = SoxDuration(GeneratedDir() + "/" + file);
  QVERIFY2(seconds >= shortest && seconds <= longest, qPrintable(QString::number(seconds)));
}

void SoundFilesTest::musicIsAWellFormedMidiFile() {
  QVERIFY(IsWellFormedMidiFile(ReadBytes(GeneratedDir() + "/flight.mid")));
}

void SoundFilesTest::musicLastsOneToTwoMinutesOnASynthesiser() {
  QTemporaryDir dir;
  const QString rendered = dir.path() + "/flight.wav";
  QProcess fluidsynth;
  // The n and i switches turn off MIDI input and the interactive shell, which could otherwise keep
  // the process running; F renders to the file instead of a sound card.
  fluidsynth.start("fluidsynth", {"-ni", "-q", "-F", rendered, GmSynth::kDefaultSoundFont,
                                  GeneratedDir() + "/flight.mid"});
  QVERIFY(fluidsynth.waitForFinished(60000));
  // The exit code needs no check of its own: a rendering that left no readable file has the
  // duration -1.
  const double seconds = SoxDuration(rendered);
  QVERIFY2(seconds >= 60 && seconds <= 120, qPrintable(QString::number(seconds)));
}

void SoundFilesTest::generatorMakesTheSameBytesEveryTime() {
  QTemporaryDir dir;
  QCOMPARE(QProcess::execute(ZUMBRA_SOUNDGEN_EXE, {dir.path()}), 0);
  for (const char* name : {"zusnd1.wav", "zusnd2.wav", "flight.mid"}) {
    QVERIFY2(ReadBytes(dir.path() + "/" + name) == ReadBytes(GeneratedDir() + "/" + name), name);
  }
}

void SoundFilesTest::midiCheckRejectsDamagedFiles_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("well_formed");
  const std::vector<std::uint8_t> tune = ShortTuneMidi();
  const QByteArray good(reinterpret_cast<const char*>(tune.data()), tune.size());
  // Changes one byte in a copy, leaving the good tune intact for the next row. The header chunk
  // fills bytes 0 to 13 and the track's events start at 22, so the offsets from there on hold only
  // for the events ShortTuneMidi writes.
  auto with = [&good](int at, char value) {
    QByteArray changed = good;
    changed[at] = value;
    return changed;
  };
  QTest::newRow("short tune") << good << true;
  QTest::newRow("empty") << QByteArray() << false;
  QTest::newRow("wrong header tag") << with(0, 'X') << false;
  QTest::newRow("no tracks") << with(11, 0) << false;
  // The track's length is a big-endian number in bytes 18 to 21, so this changes its lowest byte.
  QTest::newRow("track longer than the file") << with(21, 40) << false;
  QTest::newRow("cut in the middle") << good.left(good.size() - 6) << false;
  QTest::newRow("no end of track") << with(34, 0x01) << false;
  QTest::newRow("data byte before any status") << with(23, 0x40) << false;
  QTest::newRow("status where data should be") << with(27, static_cast<char>(0x90)) << false;
  // The explicit size of 10 keeps the zero bytes, at which a plain C string would end: four of
  // tag, four of length saying 2, then two of data. It goes in between the header and the track.
  QTest::newRow("foreign chunk passed over")
      << good.left(14) + QByteArray("JUNK\0\0\0\2ab", 10) + good.mid(14) << true;
}

void SoundFilesTest::midiCheckRejectsDamagedFiles() {
  QFETCH(QByteArray, bytes);
  QFETCH(bool, well_formed);
  QCOMPARE(IsWellFormedMidiFile({bytes.begin(), bytes.end()}), well_formed);
}

QTEST_GUILESS_MAIN(SoundFilesTest)
#include "sound_files_test.moc"
