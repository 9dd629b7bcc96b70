// A media player reports once for every command that asked for it, always later through the
// event loop of its own thread, and keeps its place when stopped.
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <optional>

#include "sound/audio_output.h"
#include "sound/rendered_tune.h"
#include "sound/media_player.h"
#include "sound_test_support.h"

using namespace zumbra::sound;
using namespace zumbra::sound::testing;

// Drives a MediaPlayer against an output shared by the whole run and a fresh directory of sound
// files for each test. MakePlayer wires OnNotify so that every report lands in reported_, and the
// tests compare that list once HandlePostedReports or a timed wait has let the event loop deliver
// it. The output and the tune renderer must be found before a player is made. Players are locals
// of the tests, so they are gone before cleanup deletes their files and cleanupTestCase drops the
// output.
class MediaPlayerTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();

  void commandsOnAClosedPlayerRaise_data();
  void commandsOnAClosedPlayerRaise();
  void openRejectsUnplayableFiles_data();
  void openRejectsUnplayableFiles();
  void playReportsOnceOnTheGuiThreadWhenTheSoundEnds();
  void rewindCutsOffThePlayAndKeepsAPendingNotify();
  void notifyAppliesToTheNextCommandOnly();
  void aLaterReportingPlaySupersedesTheFirst();
  void closeCutsOffThePlayButAsksNoReportItself();
  void stopKeepsThePlaceAndRewindGoesBackToTheStart();
  void reopeningClosesFirst();

 private:
  std::unique_ptr<MediaPlayer> MakePlayer(const QString& file, DeviceType type);

  // Players get this as a raw pointer, so it has to outlive each of them.
  std::unique_ptr<AudioOutput> output_;
  // MakePlayer dereferences this unchecked. That holds because Qt Test runs no test functions
  // after initTestCase fails.
  std::optional<TuneRendering> rendering_;
  std::unique_ptr<QTemporaryDir> dir_;
  // Values in order of delivery, gathered from all players of the current test.
  QList<NotifyValue> reported_;
};

void MediaPlayerTest::initTestCase() {
  output_ = AudioOutput::Open();
  QVERIFY2(output_, "SDL's dummy audio driver should open");
  rendering_ = TuneRendering::Find();
  QVERIFY2(rendering_, "the tune renderer should lie beside the test");
}

void MediaPlayerTest::cleanupTestCase() {
  output_.reset();
}

// Qt Test calls this before each test function and each data row, so a row that deletes or
// overwrites a file cannot affect the next one.
void MediaPlayerTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  FillSoundDir(dir_->path(), ShortTuneMidi());
  reported_.clear();
}

void MediaPlayerTest::cleanup() {
  dir_.reset();
}

std::unique_ptr<MediaPlayer> MediaPlayerTest::MakePlayer(const QString& file, DeviceType type) {
  auto player = std::make_unique<MediaPlayer>();
  player->SetOutput(output_.get());
  player->SetDeviceType(type);
  player->SetFileName((dir_->path() + "/" + file).toStdString());
  // The tune is built from the player's file name, so this has to come after SetFileName.
  if (file.endsWith(".mid"))
    player->SetTune(std::make_unique<RenderedTune>(*rendering_, player->FileName()));
  connect(player.get(), &MediaPlayer::OnNotify, this,
          [this](MediaPlayer* sender) { reported_.append(sender->LastNotifyValue()); });
  return player;
}

// The numbers select the branch in commandsOnAClosedPlayerRaise.
void MediaPlayerTest::commandsOnAClosedPlayerRaise_data() {
  QTest::addColumn<int>("command");
  QTest::newRow("Play") << 0;
  QTest::newRow("Stop") << 1;
  QTest::newRow("Rewind") << 2;
}

void MediaPlayerTest::commandsOnAClosedPlayerRaise() {
  QFETCH(int, command);
  auto player = MakePlayer("zusnd1.wav", DeviceType::kWaveAudio);
  try {
    if (command == 0) player->Play();
    if (command == 1) player->Stop();
    if (command == 2) player->Rewind();
    // Reached only when the command returned normally. An exception of another type is not caught
    // below and fails the test as well.
    QFAIL("the command should have raised");
  } catch (const EMCIDeviceError& error) {
    QCOMPARE(QString(error.what()), QString("No MCI device open"));
  }
  player->Close();  // errors of Close are ignored
  HandlePostedReports();
  QVERIFY(reported_.isEmpty());
}

void MediaPlayerTest::openRejectsUnplayableFiles_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QByteArray>("contents");  // empty with missing: no file at all
  QTest::addColumn<bool>("missing");
  // The length is explicit because the header holds zero bytes, at which a plain C string would
  // end. Its 14 bytes are the tag, a length of 6 and six bytes of body that announce one track,
  // and no track follows.
  const QByteArray midi_header("MThd\0\0\0\6\0\1\0\1\0\x60", 14);
  QTest::newRow("wave missing") << "zusnd1.wav" << QByteArray() << true;
  QTest::newRow("wave empty") << "zusnd1.wav" << QByteArray() << false;
  QTest::newRow("wave corrupt") << "zusnd1.wav" << QByteArray("RIFF\x10\0\0\0WAVEjunk") << false;
  QTest::newRow("midi missing") << "flight.mid" << QByteArray() << true;
  QTest::newRow("midi empty") << "flight.mid" << QByteArray() << false;
  QTest::newRow("midi corrupt") << "flight.mid" << QByteArray("not music at all") << false;
  QTest::newRow("midi without tracks") << "flight.mid" << midi_header << false;
  QTest::newRow("unknown kind") << "notes.txt" << QByteArray("hello") << false;
}

void MediaPlayerTest::openRejectsUnplayableFiles() {
  QFETCH(QString, file);
  QFETCH(QByteArray, contents);
  QFETCH(bool, missing);
  const QString path = dir_->path() + "/" + file;
  // init has already put playable files here, so the old one must go first, or the "missing" rows
  // would open a good file.
  QFile::remove(path);
  if (!missing) WriteBytes(path, {contents.begin(), contents.end()});
  auto player = MakePlayer(file, DeviceType::kAutoSelect);
  QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, player->Open());
  // A failed Open has to leave the player closed as well as raise.
  QVERIFY(!player->IsOpen());
}

void MediaPlayerTest::playReportsOnceOnTheGuiThreadWhenTheSoundEnds() {
  auto player = MakePlayer("zusnd1.wav", DeviceType::kWaveAudio);
  QThread* report_thread = nullptr;
  connect(player.get(), &MediaPlayer::OnNotify, this,
          [&report_thread] { report_thread = QThread::currentThread(); });
  player->Open();
  player->Play();
  QCOMPARE(player->Mode(), PlayerMode::kPlaying);
  QTRY_COMPARE_WITH_TIMEOUT(reported_.size(), 1, 3000);
  QCOMPARE(reported_.front(), NotifyValue::kSuccessful);
  QCOMPARE(report_thread, QThread::currentThread());
  QCOMPARE(player->Mode(), PlayerMode::kStopped);
  // Time for a second, unwanted report to show up before the count is checked again.
  QTest::qWait(200);
  QCOMPARE(reported_.size(), 1);
}

// The Notify set after Play belongs to the next command that takes it, and Rewind does not. Rewind
// only ends the running play, whose own report then arrives as kAborted. The first Stop takes the
// flag and reports kSuccessful, and the second adds nothing, which leaves two reports from four
// commands.
void MediaPlayerTest::rewindCutsOffThePlayAndKeepsAPendingNotify() {
  auto player = MakePlayer("zusnd2.wav", DeviceType::kWaveAudio);
  player->Open();
  player->Play();
  player->SetNotify(true);
  player->Rewind();
  QVERIFY2(reported_.isEmpty(), "reports come later, not inside the command");
  HandlePostedReports();
  QCOMPARE(reported_, QList<NotifyValue>{NotifyValue::kAborted});
  player->Stop();  // takes the Notify set before the rewind
  player->Stop();  // back to its default: no report
  HandlePostedReports();
  // The extra parentheses keep the preprocessor from splitting the braced list at its comma.
  QCOMPARE(reported_, (QList<NotifyValue>{NotifyValue::kAborted, NotifyValue::kSuccessful}));
}

void MediaPlayerTest::notifyAppliesToTheNextCommandOnly() {
  auto player = MakePlayer("zusnd1.wav", DeviceType::kWaveAudio);
  player->Open();
  player->SetNotify(false);
  player->Play();
  // With the report switched off there is nothing in reported_ to wait for, so the end of the
  // sound is read from the mode.
  QTRY_COMPARE_WITH_TIMEOUT(player->Mode(), PlayerMode::kStopped, 3000);
  HandlePostedReports();
  QVERIFY(reported_.isEmpty());
  // At the end the next Play starts over, and asks for its report again.
  player->Play();
  QCOMPARE(player->Mode(), PlayerMode::kPlaying);
  QTRY_COMPARE_WITH_TIMEOUT(reported_.size(), 1, 3000);
  QCOMPARE(reported_.front(), NotifyValue::kSuccessful);
}

// Play asks for a report unless told otherwise, so two are due here. The second Play comes while
// the first is still running, which settles the first report at once as kSuperseded. The second
// follows when the sound ends.
void MediaPlayerTest::aLaterReportingPlaySupersedesTheFirst() {
  auto player = MakePlayer("zusnd2.wav", DeviceType::kWaveAudio);
  player->Open();
  player->Play();
  player->Play();
  HandlePostedReports();
  QCOMPARE(reported_, QList<NotifyValue>{NotifyValue::kSuperseded});
  QTRY_COMPARE_WITH_TIMEOUT(reported_.size(), 2, 3000);
  QCOMPARE(reported_.back(), NotifyValue::kSuccessful);
}

void MediaPlayerTest::closeCutsOffThePlayButAsksNoReportItself() {
  auto player = MakePlayer("zusnd2.wav", DeviceType::kWaveAudio);
  player->Open();
  player->Play();
  player->Close();
  QCOMPARE(player->Mode(), PlayerMode::kNotReady);
  // Long enough for a report from Close itself to arrive. Only the one from the cut-off Play may
  // be there.
  QTest::qWait(100);
  QCOMPARE(reported_, QList<NotifyValue>{NotifyValue::kAborted});
}

void MediaPlayerTest::stopKeepsThePlaceAndRewindGoesBackToTheStart() {
  // Replaces the short tune that init wrote, and has to happen before the player opens the file.
  FillSoundDir(dir_->path());  // the full tune, long enough to stop in the middle
  auto player = MakePlayer("flight.mid", DeviceType::kAutoSelect);
  player->Open();
  player->Play();
  // Stopping at 300 ms or later gives a mark well away from zero, so the comparison after the
  // rewind has room to tell the start from the old place.
  QTRY_VERIFY_WITH_TIMEOUT(player->PositionMs() >= 300, 3000);
  player->Stop();
  const int stopped_at = player->PositionMs();
  QTest::qWait(200);
  QCOMPARE(player->PositionMs(), stopped_at);
  player->Play();
  QTRY_VERIFY_WITH_TIMEOUT(player->PositionMs() > stopped_at, 3000);
  player->Rewind();
  player->Play();
  // Must be read right after Play: once the tune has run on past stopped_at, the check would fail
  // even after a correct rewind.
  QVERIFY(player->PositionMs() < stopped_at);
  QCOMPARE(player->Mode(), PlayerMode::kPlaying);
}

// Open on an open player closes it without using up the pending Notify. The play's kAborted
// therefore comes first and the Open's own kSuccessful second, and the player ends up open but
// stopped.
void MediaPlayerTest::reopeningClosesFirst() {
  auto player = MakePlayer("zusnd1.wav", DeviceType::kWaveAudio);
  player->Open();
  player->Play();
  player->SetNotify(true);
  player->Open();  // its close cuts the play off; the Notify belongs to the Open
  QVERIFY(player->IsOpen());
  QCOMPARE(player->Mode(), PlayerMode::kStopped);
  HandlePostedReports();
  QCOMPARE(reported_, (QList<NotifyValue>{NotifyValue::kAborted, NotifyValue::kSuccessful}));
}

QTEST_GUILESS_MAIN(MediaPlayerTest)
#include "media_player_test.moc"
