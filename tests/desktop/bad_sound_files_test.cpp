// Sound files that are not plain readable files change nothing for the player but the
// silence: the window opens without an error box or a wait, both Options items are
// unchecked, the can is drawn, and games start and run.
#include <sys/stat.h>
#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "window_fixture.h"

using zumbra::app::testing::WhenModalOpens;
using zumbra::app::testing::Windows;

class BadSoundFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void theGamePlaysSilently_data();
  void theGamePlaysSilently();
};

void BadSoundFilesTest::theGamePlaysSilently_data() {
  QTest::addColumn<QString>("damage");
  QTest::newRow("music is a directory") << "directory";
  QTest::newRow("effects and music are FIFOs") << "fifo";
}

void BadSoundFilesTest::theGamePlaysSilently() {
  QFETCH(QString, damage);
  QStringList boxes;
  const auto watch = WhenModalOpens([&](QWidget* modal) {
    boxes << modal->windowTitle();
    modal->close();
    return true;
  });
  Windows windows(ZUMBRA_HELP_FILE, {}, [&](const QString& folder) {
    if (damage == "directory") QDir(folder).mkdir("flight.mid");
    if (damage == "fifo") {
      for (const char* name : {"zusnd1.wav", "zusnd2.wav", "flight.mid"})
        ::mkfifo(QFile::encodeName(folder + "/" + name).constData(), 0644);
    }
  });
  QVERIFY(windows.active);
  QVERIFY(!windows.space_frm->findChild<QAction*>("Sound")->isChecked());
  QVERIFY(!windows.space_frm->findChild<QAction*>("Music")->isChecked());
  windows.space_frm->findChild<QAction*>("Music")->trigger();
  QVERIFY(!windows.space_frm->findChild<QAction*>("Music")->isChecked());

  QSignalSpy ticks(&windows.space_frm->Timer1(), &QTimer::timeout);
  QTest::mouseClick(windows.find<QPushButton>("btnNew"), Qt::LeftButton);
  QVERIFY(windows.world().GameRunning);
  QTRY_VERIFY(ticks.count() >= 3);
  QVERIFY(windows.world().GameRunning);
  QCOMPARE(boxes, QStringList());
}

QTEST_MAIN(BadSoundFilesTest)
#include "bad_sound_files_test.moc"
