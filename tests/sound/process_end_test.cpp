// An output left to the end of the process is silent from its closing on and the process
// still ends cleanly, and one closed or left while it rests ends the process as promptly;
// with SDL's disk driver standing in for the sound card.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sound/audio_output.h"
#include "sound/sound_system.h"
#include "sound_test_support.h"

using namespace zumbra::sound;
using namespace zumbra::sound::testing;

namespace {

constexpr char kChildArgument[] = "--play-and-end";
// Long enough for several of the mixer's buffers after the closing.
constexpr int kAfterCloseMs = 400;
constexpr int kSilentTailSamples = AudioOutput::kSampleRate / 5;

// The game's own ending: music and a shot, the players closed, the output left open; or
// between games, the output resting, and the device left or closed.
int PlayAndEnd(bool between_games, bool leave_device) {
  MenuChecks checks;
  bool sound_available = false;
  {
    SoundSystem sound(checks, sound_available);
    sound.OpenMediaPlayers(GeneratedDir().toStdString());
    if (!sound_available) return 3;
    sound.StartMusic();
    sound.PlaySpraySound();
    QTest::qWait(300);
    if (between_games) {
      // The effect's report plays the music on before the game's end stops it.
      sound.StopEffectSounds();
      HandlePostedReports();
      sound.StopMusic();
      if (!sound.OutputResting()) return 4;
      // Long enough for the audio thread to finish its buffer and come to the resting lock.
      QTest::qWait(300);
    }
    sound.CloseMediaPlayers();
    if (leave_device) AudioOutput::LeaveDeviceToProcessEnd();
  }
  QTest::qWait(kAfterCloseMs);
  return 0;
}

std::vector<std::int16_t> Samples(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::int16_t> samples;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    samples.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
  return samples;
}

}  // namespace

class ProcessEndTest : public QObject {
  Q_OBJECT

 private slots:
  void theProcessEndsCleanlyAndALeftDeviceIsSilent_data();
  void theProcessEndsCleanlyAndALeftDeviceIsSilent();
};

void ProcessEndTest::theProcessEndsCleanlyAndALeftDeviceIsSilent_data() {
  QTest::addColumn<QString>("when");
  QTest::addColumn<QString>("device");
  for (const char* when : {"playing", "between-games"}) {
    for (const char* device : {"left", "closed"}) {
      QTest::addRow("%s, %s", when, device) << when << device;
    }
  }
}

void ProcessEndTest::theProcessEndsCleanlyAndALeftDeviceIsSilent() {
  QFETCH(QString, when);
  QFETCH(QString, device);
  QTemporaryDir dir;
  const QString recording = dir.filePath("output.raw");
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("SDL_AUDIODRIVER", "disk");
  environment.insert("SDL_DISKAUDIOFILE", recording);
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {kChildArgument, when, device});
  // A close that waited on a sleeping audio thread would never end.
  QVERIFY(child.waitForFinished(30000));
  QCOMPARE(child.exitStatus(), QProcess::NormalExit);
  QCOMPARE(child.exitCode(), 0);

  const std::vector<std::int16_t> samples = Samples(ReadBytes(recording));
  const auto loud = [](std::int16_t sample) { return sample > 1000 || sample < -1000; };
  // A closed device records nothing after its close.
  if (device == "closed") {
    QVERIFY(std::any_of(samples.begin(), samples.end(), loud));
    return;
  }
  QVERIFY(samples.size() > static_cast<std::size_t>(kSilentTailSamples) * 2);
  QVERIFY(std::any_of(samples.begin(), samples.end() - kSilentTailSamples, loud));
  QVERIFY(std::all_of(samples.end() - kSilentTailSamples, samples.end(),
                      [](std::int16_t sample) { return sample == 0; }));
}

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc > 3 && std::string(argv[1]) == kChildArgument) {
    return PlayAndEnd(std::string(argv[2]) == "between-games", std::string(argv[3]) == "left");
  }
  ProcessEndTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "process_end_test.moc"
