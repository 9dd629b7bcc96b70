// An output left to the end of the process is silent from its closing on and the process
// still ends cleanly; with SDL's disk driver standing in for the sound card.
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

constexpr char kChildArgument[] = "--play-and-leave";
// Long enough for several of the mixer's buffers after the closing.
constexpr int kAfterCloseMs = 400;
constexpr int kSilentTailSamples = AudioOutput::kSampleRate / 5;

// The game's own ending: music and a shot, the players closed, the output left open.
int PlayAndLeaveTheDevice() {
  MenuChecks checks;
  bool sound_available = false;
  {
    SoundSystem sound(checks, sound_available);
    sound.OpenMediaPlayers(GeneratedDir().toStdString());
    if (!sound_available) return 3;
    sound.StartMusic();
    sound.PlaySpraySound();
    QTest::qWait(300);
    sound.CloseMediaPlayers();
    AudioOutput::LeaveDeviceToProcessEnd();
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
  void theDeviceLeftOpenIsSilentAndTheProcessEndsCleanly();
};

void ProcessEndTest::theDeviceLeftOpenIsSilentAndTheProcessEndsCleanly() {
  QTemporaryDir dir;
  const QString recording = dir.filePath("output.raw");
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("SDL_AUDIODRIVER", "disk");
  environment.insert("SDL_DISKAUDIOFILE", recording);
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {kChildArgument});
  QVERIFY(child.waitForFinished(30000));
  QCOMPARE(child.exitStatus(), QProcess::NormalExit);
  QCOMPARE(child.exitCode(), 0);

  const std::vector<std::int16_t> samples = Samples(ReadBytes(recording));
  QVERIFY(samples.size() > static_cast<std::size_t>(kSilentTailSamples) * 2);
  const auto loud = [](std::int16_t sample) { return sample > 1000 || sample < -1000; };
  QVERIFY(std::any_of(samples.begin(), samples.end() - kSilentTailSamples, loud));
  QVERIFY(std::all_of(samples.end() - kSilentTailSamples, samples.end(),
                      [](std::int16_t sample) { return sample == 0; }));
}

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc > 1 && std::string(argv[1]) == kChildArgument) return PlayAndLeaveTheDevice();
  ProcessEndTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "process_end_test.moc"
