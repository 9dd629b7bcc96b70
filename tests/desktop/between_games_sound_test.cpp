// Between games the window leaves SDL's audio thread asleep, and the next sound wakes it: New
// Game's music and shots are heard, the music switched off lets the thread sleep again, and
// closing the window then ends at once.

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <optional>

#include "sound/audio_thread_runs.h"
#include "window_fixture.h"

using zumbra::app::testing::Windows;
using zumbra::sound::testing::AudioThreadRuns;
using zumbra::sound::testing::AudioThreadRunsAWhile;

class BetweenGamesSoundTest : public QObject {
  Q_OBJECT

 private slots:
  void theAudioThreadSleepsUntilTheNextSound();
};

void BetweenGamesSoundTest::theAudioThreadSleepsUntilTheNextSound() {
  Windows windows(ZUMBRA_HELP_FILE, {}, [](const QString& folder) {
    for (const char* name : {"zusnd1.wav", "zusnd2.wav", "flight.mid"}) {
      QFile::copy(QString(ZUMBRA_MEDIA_DIR "/") + name, folder + "/" + name);
    }
  });
  QVERIFY(windows.active);
  auto* music = windows.find<QAction>("Music");
  QVERIFY2(music->isChecked(), "the sound opened");
  QTRY_VERIFY(AudioThreadRuns().has_value());
  QCOMPARE(AudioThreadRunsAWhile(), 0L);

  QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
  QVERIFY(windows.world().GameRunning);
  QVERIFY2(AudioThreadRunsAWhile() > 0, "the music plays");
  music->trigger();
  QVERIFY(!music->isChecked());
  QCOMPARE(AudioThreadRunsAWhile(), 0L);
  // The shot sounds for 0.42 s: a quarter second looked at from a moment later, which a busy
  // machine stretches, could miss it, so the thread is watched from the key on.
  const std::optional<long> before_shot = AudioThreadRuns();
  QVERIFY(before_shot);
  QTest::keyClick(windows.space_frm.get(), Qt::Key_Space);
  QTRY_VERIFY2(AudioThreadRuns() > before_shot, "the shot is heard");
  // The fixture's closing shuts the device, which would wait for ever on a sleeping thread.
}

QTEST_MAIN(BetweenGamesSoundTest)
#include "between_games_sound_test.moc"
