// What the players do reaches the sound card: with SDL's disk driver standing in for it, the
// recorded output is silent until something plays and holds real samples after a shot.
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "sound/sound_system.h"
#include "sound_test_support.h"

using namespace zumbra::sound;
using namespace zumbra::sound::testing;

class DiskOutputTest : public QObject {
  Q_OBJECT

 private slots:
  void aShotIsHeard();
  void theMusicIsHeard();

 private:
  // Runs a sound system on the generated files, does what `act` does, then closes the
  // output so the recording is complete; returns the number of loud samples recorded.
  template <typename Act>
  int LoudSamplesAfter(bool music_checked, Act act);
};

template <typename Act>
int DiskOutputTest::LoudSamplesAfter(bool music_checked, Act act) {
  const char* recording = std::getenv("SDL_DISKAUDIOFILE");
  if (recording == nullptr) return -1;
  {
    MenuChecks checks;
    checks.music = music_checked;
    bool sound_available = false;
    SoundSystem sound(checks, sound_available);
    sound.OpenMediaPlayers(GeneratedDir().toStdString());
    if (!sound_available) return -1;
    act(sound);
    QTest::qWait(700);
    sound.CloseMediaPlayers();
  }
  const std::vector<std::uint8_t> bytes = ReadBytes(QString::fromLocal8Bit(recording));
  int loud = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto sample = static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8);
    if (sample > 1000 || sample < -1000) ++loud;
  }
  return loud;
}

void DiskOutputTest::aShotIsHeard() {
  QCOMPARE(LoudSamplesAfter(false, [](SoundSystem&) {}), 0);
  QVERIFY(LoudSamplesAfter(false, [](SoundSystem& sound) { sound.PlaySpraySound(); }) > 1000);
}

void DiskOutputTest::theMusicIsHeard() {
  QVERIFY(LoudSamplesAfter(true, [](SoundSystem& sound) { sound.StartMusic(); }) > 1000);
}

QTEST_GUILESS_MAIN(DiskOutputTest)
#include "disk_output_test.moc"
