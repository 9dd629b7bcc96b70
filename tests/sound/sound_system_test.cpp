// The game's sound rules: any unusable file or a missing device silences the whole run
// without a word, the effect players' reports are what keeps the music going, and while
// nothing sounds SDL's audio thread is left asleep.
#include <sys/stat.h>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "sound/mci_error.h"
#include "sound/media_file.h"
#include "sound/sound_system.h"
#include "audio_thread_runs.h"
#include "sound_test_support.h"
#include "support/unprivileged.h"

using namespace zumbra::sound;
using namespace zumbra::sound::testing;


class SoundSystemTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void openingWithEveryFileLeavesTheCheckMarksAlone();
  void anUnusableFileSwitchesAllSoundOff_data();
  void anUnusableFileSwitchesAllSoundOff();
  void anUnreadableFileIsRefusedLikeAMissingOne();
  void noAudioDeviceSwitchesAllSoundOff();
  void aShotCutsOffTheCanLostSoundAndItsReportPlaysTheMusicOn();
  void musicSwitchedBackOnWaitsForTheNextReport();
  void withSoundOffTheMusicPlaysOncePerGame();
  void endedMusicStartsOverAfterTheNextEffect();
  void gameOverReportsKeepTheMusicUntilItIsStopped();
  void closingDuringAnEffectBringsNoMusicAndNoError();
  void betweenGamesTheDeviceRestsAndWakesForTheNextSound_data();
  void betweenGamesTheDeviceRestsAndWakesForTheNextSound();
  void restingLeavesTheAudioThreadAsleepAndKeepsEveryPlace();

 private:
  void OpenWith(const std::vector<std::uint8_t>& music = {});

  std::unique_ptr<QTemporaryDir> dir_;
  MenuChecks checks_;
  bool sound_available_ = false;
  std::unique_ptr<SoundSystem> sound_;
};

void SoundSystemTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  checks_ = MenuChecks();
  sound_available_ = false;
  sound_ = std::make_unique<SoundSystem>(checks_, sound_available_);
}

void SoundSystemTest::cleanup() {
  sound_.reset();
  dir_.reset();
}

void SoundSystemTest::OpenWith(const std::vector<std::uint8_t>& music) {
  FillSoundDir(dir_->path(), music);
  sound_->OpenMediaPlayers(dir_->path().toStdString());
}

void SoundSystemTest::openingWithEveryFileLeavesTheCheckMarksAlone() {
  checks_.sound = false;
  OpenWith();
  QVERIFY(sound_available_);
  QVERIFY(!checks_.sound);
  QVERIFY(checks_.music);
  sound_->SoundClick();
  QVERIFY(checks_.sound);
}

void SoundSystemTest::anUnusableFileSwitchesAllSoundOff_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("damage");
  for (const char* file : {"zusnd1.wav", "zusnd2.wav", "flight.mid"}) {
    for (const char* damage :
         {"missing", "empty", "corrupt", "directory", "fifo", "device", "dangling link"}) {
      QTest::addRow("%s %s", file, damage) << file << damage;
    }
  }
}

void SoundSystemTest::anUnusableFileSwitchesAllSoundOff() {
  QFETCH(QString, file);
  QFETCH(QString, damage);
  FillSoundDir(dir_->path());
  const QString path = dir_->path() + "/" + file;
  QFile::remove(path);
  if (damage == "empty") WriteBytes(path, {});
  if (damage == "corrupt") WriteBytes(path, {'R', 'I', 'F', 'F', 'M', 'T', 'h', 'd', 0, 0, 1});
  if (damage == "directory") QVERIFY(QDir().mkdir(path));
  // Nobody ever writes into the FIFO: an open that waited for a writer would hang here.
  if (damage == "fifo") QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0644), 0);
  if (damage == "device") QVERIFY(QFile::link("/dev/zero", path));
  if (damage == "dangling link") QVERIFY(QFile::link(dir_->path() + "/gone", path));
  sound_->OpenMediaPlayers(dir_->path().toStdString());
  QVERIFY(!sound_available_);
  QVERIFY(!checks_.sound);
  QVERIFY(!checks_.music);
  // The player of the bad file stays closed; the others opened and stay open, unused.
  QCOMPARE(sound_->MediaPlayer1().IsOpen(), file != "zusnd1.wav");
  QCOMPARE(sound_->MediaPlayer2().IsOpen(), file != "zusnd2.wav");
  QCOMPARE(sound_->MediaPlayer3().IsOpen(), file != "flight.mid");
  sound_->SoundClick();
  sound_->MusicClick();
  QVERIFY(!checks_.sound);
  QVERIFY(!checks_.music);
  // The game goes on calling the sound; with both items off nothing plays and nothing throws.
  sound_->StartMusic();
  sound_->PlaySpraySound();
  sound_->PlayCanLostSound();
  sound_->StopEffectSounds();
  sound_->StopMusic();
  sound_->CloseMediaPlayers();
  HandlePostedReports();
}

// The players read every file through this one door; a file we may not read is refused.
void SoundSystemTest::anUnreadableFileIsRefusedLikeAMissingOne() {
  if (const auto why = zumbra::testing::NoUnprivilegedUser()) QSKIP(why->c_str());
  FillSoundDir(dir_->path());
  const std::string dir = dir_->path().toStdString();
  QVERIFY(zumbra::testing::GiveToUnprivilegedUser(dir));
  for (const char* name : {"zusnd1.wav", "flight.mid"}) {
    QVERIFY(zumbra::testing::GiveToUnprivilegedUser(dir + "/" + name));
  }
  QCOMPARE(::chmod((dir + "/flight.mid").c_str(), 0), 0);
  const std::string failure = zumbra::testing::RunUnprivileged([&]() -> std::string {
    if (ReadMediaFile(dir + "/zusnd1.wav").empty()) return "a readable file read as empty";
    try {
      ReadMediaFile(dir + "/flight.mid");
    } catch (const EMCIDeviceError&) {
      return {};
    }
    return "a file of mode 0000 was read";
  });
  QVERIFY2(failure.empty(), failure.c_str());
}

void SoundSystemTest::noAudioDeviceSwitchesAllSoundOff() {
  const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
  qputenv("SDL_AUDIODRIVER", "no-such-driver");
  OpenWith();
  qputenv("SDL_AUDIODRIVER", driver);
  QVERIFY(!sound_available_);
  QVERIFY(!checks_.sound);
  QVERIFY(!checks_.music);
  QVERIFY(!sound_->MediaPlayer1().IsOpen());
}

void SoundSystemTest::aShotCutsOffTheCanLostSoundAndItsReportPlaysTheMusicOn() {
  OpenWith();
  QList<NotifyValue> can_lost_reports;
  connect(&sound_->MediaPlayer2(), &MediaPlayer::OnNotify, this,
          [&](MediaPlayer* sender) { can_lost_reports.append(sender->LastNotifyValue()); });
  sound_->StartMusic();
  sound_->StopMusic();  // as at a game over, so only a report can bring it back
  sound_->PlayCanLostSound();
  sound_->PlaySpraySound();
  QCOMPARE(sound_->MediaPlayer2().Mode(), PlayerMode::kStopped);
  QCOMPARE(sound_->MediaPlayer1().Mode(), PlayerMode::kPlaying);
  QCOMPARE(sound_->MediaPlayer3().Mode(), PlayerMode::kStopped);
  HandlePostedReports();
  // The cut-off play reports, and so does the Stop that the Notify after it asked for.
  QCOMPARE(can_lost_reports, (QList<NotifyValue>{NotifyValue::kAborted, NotifyValue::kSuccessful}));
  QCOMPARE(sound_->MediaPlayer3().Mode(), PlayerMode::kPlaying);
}

void SoundSystemTest::musicSwitchedBackOnWaitsForTheNextReport() {
  OpenWith();
  sound_->StartMusic();
  QTRY_VERIFY_WITH_TIMEOUT(sound_->MediaPlayer3().PositionMs() >= 300, 3000);
  sound_->MusicClick();
  QVERIFY(!checks_.music);
  QCOMPARE(sound_->MediaPlayer3().Mode(), PlayerMode::kStopped);
  const int stopped_at = sound_->MediaPlayer3().PositionMs();
  sound_->MusicClick();
  QVERIFY(checks_.music);
  QTest::qWait(150);
  QCOMPARE(sound_->MediaPlayer3().Mode(), PlayerMode::kStopped);
  sound_->PlaySpraySound();
  QTRY_COMPARE_WITH_TIMEOUT(sound_->MediaPlayer3().Mode(), PlayerMode::kPlaying, 3000);
  QVERIFY2(sound_->MediaPlayer3().PositionMs() >= stopped_at, "goes on from where it stopped");
}

void SoundSystemTest::withSoundOffTheMusicPlaysOncePerGame() {
  OpenWith(ShortTuneMidi());
  sound_->SoundClick();
  QVERIFY(!checks_.sound);
  sound_->StartMusic();
  QCOMPARE(sound_->MediaPlayer3().Mode(), PlayerMode::kPlaying);
  QTRY_COMPARE_WITH_TIMEOUT(sound_->MediaPlayer3().Mode(), PlayerMode::kStopped, 15000);
  sound_->PlaySpraySound();
  sound_->PlayCanLostSound();
  QTest::qWait(800);
  QCOMPARE(sound_->MediaPlayer3().Mode(), PlayerMode::kStopped);
  sound_->StartMusic();  // the next new game
  QCOMPARE(sound_->MediaPlayer3().Mode(), PlayerMode::kPlaying);
}

void SoundSystemTest::endedMusicStartsOverAfterTheNextEffect() {
  OpenWith(ShortTuneMidi());
  sound_->StartMusic();
  QTRY_COMPARE_WITH_TIMEOUT(sound_->MediaPlayer3().Mode(), PlayerMode::kStopped, 15000);
  sound_->PlaySpraySound();
  HandlePostedReports();
  QCOMPARE(sound_->MediaPlayer3().Mode(), PlayerMode::kStopped);
  // The spray sound's end brings the report that starts the tune again.
  QTRY_COMPARE_WITH_TIMEOUT(sound_->MediaPlayer3().Mode(), PlayerMode::kPlaying, 3000);
  QVERIFY(sound_->MediaPlayer3().PositionMs() < 300);
}

void SoundSystemTest::gameOverReportsKeepTheMusicUntilItIsStopped() {
  OpenWith();
  sound_->StartMusic();
  sound_->PlaySpraySound();
  sound_->StopEffectSounds();
  HandlePostedReports();  // the message box's loop
  QCOMPARE(sound_->MediaPlayer3().Mode(), PlayerMode::kPlaying);
  sound_->StopMusic();
  HandlePostedReports();
  QCOMPARE(sound_->MediaPlayer3().Mode(), PlayerMode::kStopped);
}

void SoundSystemTest::closingDuringAnEffectBringsNoMusicAndNoError() {
  OpenWith();
  QList<NotifyValue> spray_reports;
  connect(&sound_->MediaPlayer1(), &MediaPlayer::OnNotify, this,
          [&](MediaPlayer* sender) { spray_reports.append(sender->LastNotifyValue()); });
  sound_->PlaySpraySound();
  sound_->CloseMediaPlayers();
  QVERIFY(!sound_->MediaPlayer1().IsOpen());
  QVERIFY(!sound_->MediaPlayer3().IsOpen());
  QTest::qWait(100);
  QCOMPARE(spray_reports, QList<NotifyValue>{NotifyValue::kAborted});
}

void SoundSystemTest::betweenGamesTheDeviceRestsAndWakesForTheNextSound_data() {
  QTest::addColumn<bool>("music");
  QTest::newRow("music on") << true;
  QTest::newRow("music off") << false;
}

// A game's end as the game makes it: the effects stopped, then the music once its box closes.
void SoundSystemTest::betweenGamesTheDeviceRestsAndWakesForTheNextSound() {
  QFETCH(bool, music);
  OpenWith();
  QVERIFY2(sound_->OutputResting(), "nothing sounds before the first game");
  checks_.music = music;
  sound_->StartMusic();
  sound_->PlaySpraySound();
  QVERIFY(!sound_->OutputResting());
  sound_->StopEffectSounds();
  HandlePostedReports();
  QCOMPARE(sound_->OutputResting(), !music);
  sound_->StopMusic();
  HandlePostedReports();
  QVERIFY2(sound_->OutputResting(), "nothing sounds after the game");
  // The next game's sounds play through to their end.
  sound_->StartMusic();
  sound_->PlayCanLostSound();
  QVERIFY(!sound_->OutputResting());
  QTRY_VERIFY_WITH_TIMEOUT(sound_->MediaPlayer2().PositionMs() >= 300, 3000);
  if (music) QTRY_VERIFY_WITH_TIMEOUT(sound_->MediaPlayer3().PositionMs() >= 300, 3000);
  QTRY_COMPARE_WITH_TIMEOUT(sound_->MediaPlayer2().Mode(), PlayerMode::kStopped, 5000);
  QTRY_COMPARE_WITH_TIMEOUT(sound_->OutputResting(), !music, 3000);
}

// SDL keeps waking its thread for a paused device; a resting output must keep it asleep, and
// a stopped effect and the music go on from where they were when it wakes.
void SoundSystemTest::restingLeavesTheAudioThreadAsleepAndKeepsEveryPlace() {
  OpenWith();
  QTRY_VERIFY(AudioThreadRuns().has_value());
  QCOMPARE(AudioThreadRunsAWhile(), 0L);
  sound_->StartMusic();
  sound_->PlayCanLostSound();
  QVERIFY2(AudioThreadRunsAWhile() > 0, "the thread mixes while something sounds");
  // As at a game's end: the effect stopped, its report playing the music on, then the music.
  sound_->StopEffectSounds();
  HandlePostedReports();
  sound_->StopMusic();
  QVERIFY(sound_->OutputResting());
  const int effect_at = sound_->MediaPlayer2().PositionMs();
  const int music_at = sound_->MediaPlayer3().PositionMs();
  QVERIFY(effect_at > 0 && music_at > 0);
  QCOMPARE(AudioThreadRunsAWhile(), 0L);
  QCOMPARE(sound_->MediaPlayer2().PositionMs(), effect_at);
  QCOMPARE(sound_->MediaPlayer3().PositionMs(), music_at);

  QList<NotifyValue> reports;
  connect(&sound_->MediaPlayer2(), &MediaPlayer::OnNotify, this,
          [&](MediaPlayer* sender) { reports.append(sender->LastNotifyValue()); });
  sound_->MediaPlayer2().Play();
  sound_->MediaPlayer3().Play();
  QVERIFY(!sound_->OutputResting());
  QVERIFY2(sound_->MediaPlayer2().PositionMs() >= effect_at, "the effect goes on, not over");
  QTRY_VERIFY_WITH_TIMEOUT(sound_->MediaPlayer3().PositionMs() > music_at + 100, 3000);
  QTRY_COMPARE_WITH_TIMEOUT(reports, QList<NotifyValue>{NotifyValue::kSuccessful}, 3000);
}

QTEST_GUILESS_MAIN(SoundSystemTest)
#include "sound_system_test.moc"
