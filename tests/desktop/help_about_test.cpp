// Help and About: F1 and Help Topics show the contents, F1 over a highlighted menu item shows
// that item's topic, Back, Forward and Contents walk the topics seen, a missing help file is
// told in the help window only, and the About box carries its texts within their labels.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "desktop/dialogs/help_window.h"
#include "window_fixture.h"

using zumbra::app::testing::WhenModalOpens;
using zumbra::app::testing::Windows;

// Drives the help window by F1, by ShowContext and by its buttons, and after each step reads which
// context it shows and what text it holds. The About box is built on its own, without a main
// window, and its labels are found by object name. Functions ending in _data fill a table, and the
// test of the same name runs once for each row. Only the closing test runs the About box modally,
// so only that one needs a watcher.
class HelpAboutTest : public QObject {
  Q_OBJECT

 private slots:
  void f1ShowsTheContents();
  void f1OverAMenuItemShowsItsTopic_data();
  void f1OverAMenuItemShowsItsTopic();
  void linksLeadToOtherTopics();
  void backForwardAndContentsWalkTheTopicsSeen();
  void aMissingHelpFileIsToldInTheHelpWindow();
  void aboutBoxLayout_data();
  void aboutBoxLayout();
  void aboutBoxClosesWithEnter();
};

void HelpAboutTest::f1ShowsTheContents() {
  Windows windows;
  QTest::keyClick(windows.space_frm.get(), Qt::Key_F1);
  auto& help = windows.space_frm->Help();
  QTRY_VERIFY(help.isVisible());
  QCOMPARE(help.CurrentContext(), 1);
  QVERIFY(help.Text().contains("Contents"));
}

void HelpAboutTest::f1OverAMenuItemShowsItsTopic_data() {
  QTest::addColumn<QString>("menu");
  QTest::addColumn<QString>("item");
  QTest::addColumn<int>("context");
  // An empty item means that nothing in the menu is highlighted, so the topic has to come from the
  // menu itself.
  QTest::newRow("Game title") << "GameMenu"
                              << "" << 4000;
  QTest::newRow("Pause") << "GameMenu"
                         << "Pause" << 4000;
  QTest::newRow("Music") << "OptionMenu"
                         << "Music" << 5000;
  QTest::newRow("About") << "HelpMenu"
                         << "About" << 1000;
  // About and Help Topics share a menu but expect 1000 and 1, which shows that the highlighted
  // item decides and not its menu.
  QTest::newRow("Help Topics") << "HelpMenu"
                               << "HelpTopics" << 1;
}

void HelpAboutTest::f1OverAMenuItemShowsItsTopic() {
  QFETCH(QString, menu);
  QFETCH(QString, item);
  QFETCH(int, context);
  Windows windows;
  auto* popup = windows.space_frm->findChild<QMenu*>(menu);
  // popup() returns at once, where exec() would block until the menu closed and the key could not
  // be sent.
  popup->popup(windows.space_frm->mapToGlobal(QPoint(10, 10)));
  QTRY_VERIFY(popup->isVisible());
  // Highlights the item without triggering it, as moving over it with the arrow keys would.
  if (!item.isEmpty()) popup->setActiveAction(windows.space_frm->findChild<QAction*>(item));
  QTest::keyClick(popup, Qt::Key_F1);
  auto& help = windows.space_frm->Help();
  QTRY_VERIFY(help.isVisible());
  QCOMPARE(help.CurrentContext(), context);
  // F1 has to close the menu as well, or it would stay open over the help window.
  QVERIFY(!popup->isVisible());
}

void HelpAboutTest::linksLeadToOtherTopics() {
  Windows windows;
  auto& help = windows.space_frm->Help();
  help.ShowContext(1);
  QVERIFY(help.Text().contains("Playing the game"));
  help.ShowContext(3000);
  // Looks only for the number 5000 in the text of topic 3000; no link is clicked here.
  QVERIFY(help.Text().contains("5000"));
}

void HelpAboutTest::backForwardAndContentsWalkTheTopicsSeen() {
  Windows windows;
  auto& help = windows.space_frm->Help();
  auto* back = help.findChild<QPushButton*>("HelpBack");
  auto* forward = help.findChild<QPushButton*>("HelpForward");
  auto* contents = help.findChild<QPushButton*>("HelpContents");
  // The first topic shown has nothing before or after it, so both buttons must be disabled.
  help.ShowContext(2000);
  QVERIFY(!back->isEnabled());
  QVERIFY(!forward->isEnabled());
  help.ShowContext(3000);
  // The topics seen are now 2000, 3000, 4000. Two steps back reach 2000, and one step forward
  // returns to 3000 with 4000 still ahead.
  help.ShowContext(4000);
  back->click();
  QCOMPARE(help.CurrentContext(), 3000);
  back->click();
  QCOMPARE(help.CurrentContext(), 2000);
  QVERIFY(!back->isEnabled());
  forward->click();
  QCOMPARE(help.CurrentContext(), 3000);
  QVERIFY(forward->isEnabled());
  // A new topic after going back forgets the ones ahead.
  contents->click();
  // Contents was pressed at 3000, so the topics seen become 2000, 3000, 1 and 4000 is dropped.
  QCOMPARE(help.CurrentContext(), 1);
  QVERIFY(help.Text().contains("Contents"));
  QVERIFY(!forward->isEnabled());
  back->click();
  // Back leads to the topic where Contents was pressed, not to the dropped 4000.
  QCOMPARE(help.CurrentContext(), 3000);
}

void HelpAboutTest::aMissingHelpFileIsToldInTheHelpWindow() {
  Windows windows("/nonexistent/zumbra-help.txt");
  windows.space_frm->HelpTopicsClick();
  auto& help = windows.space_frm->Help();
  // Checked without waiting: HelpTopicsClick must have shown the window by the time it returns.
  QVERIFY(help.isVisible());
  QVERIFY(help.Text().contains("cannot be opened"));
  // Asking for another topic must leave the message in place instead of blanking the window.
  help.ShowContext(77);
  QVERIFY(help.Text().contains("cannot be opened"));
  QVERIFY(windows.space_frm->isVisible());
}

void HelpAboutTest::aboutBoxLayout_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("pixels");
  QTest::addColumn<bool>("bold");
  QTest::newRow("Title1") << "Title1" << QRect(80, 16, 100, 22) << "Zumbra" << 19 << true;
  QTest::newRow("Label1") << "Label1" << QRect(8, 64, 130, 16) << "\"Do be a good Bee.\"" << 13
                          << true;
  // An empty caption here means that the text is not compared. It must still be non-empty and fit
  // its label.
  QTest::newRow("Label2") << "Label2" << QRect(120, 80, 91, 16) << "" << 13 << false;
  QTest::newRow("Copyright") << "Copyright" << QRect(16, 112, 192, 14) << "" << 11 << true;
  QTest::newRow("Comments") << "Comments" << QRect(32, 128, 162, 14) << "" << 11 << true;
}

void HelpAboutTest::aboutBoxLayout() {
  QFETCH(QString, name);
  QFETCH(QRect, geometry);
  QFETCH(QString, caption);
  QFETCH(int, pixels);
  QFETCH(bool, bold);
  zumbra::app::TAboutBox about;
  QCOMPARE(about.windowTitle(), QString("About"));
  QCOMPARE(about.size(), QSize(242, 205));
  auto* label = about.findChild<QLabel*>(name);
  // Leaves the test when the label is not found, before the pointer is used below.
  QVERIFY(label);
  QCOMPARE(label->geometry(), geometry);
  if (!caption.isEmpty()) QCOMPARE(label->text(), caption);
  QCOMPARE(label->font().pixelSize(), pixels);
  QCOMPARE(label->font().bold(), bold);
  // One short line that fits its label.
  QVERIFY(!label->text().isEmpty());
  // Measured in the label's own font, so a wider substitute font on the test machine can make this
  // fail.
  QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= geometry.width());
  // The notice gives the version and the licence.
  if (name == "Copyright") {
    // Two numbers joined by a dot, then a middle dot and the licence, as in "1.0 · Free software,
    // GNU GPL 3+". The anchors forbid anything before or after.
    QVERIFY(QRegularExpression("^\\d+\\.\\d+ \u00b7 Free software, GNU GPL 3\\+$")
                .match(label->text())
                .hasMatch());
  }
}

void HelpAboutTest::aboutBoxClosesWithEnter() {
  zumbra::app::TAboutBox about;
  auto* ok = about.findChild<QPushButton*>("OKButton");
  QCOMPARE(ok->geometry(), QRect(79, 170, 77, 27));
  QCOMPARE(ok->text(), QString("OK"));
  QVERIFY(!about.findChild<QLabel*>("ProgramIcon")->pixmap().isNull());
  // Must be registered before exec(), which does not return until the box is closed.
  const auto watch = WhenModalOpens([](QWidget* modal) {
    // The box may not have taken the focus yet when it is first seen: Enter then goes to the
    // box itself, which hands it to its default button as it does for any of its controls.
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : modal, Qt::Key_Return);
    return false;
  });
  // Accepted shows that Enter pressed OK; closing the box by Escape would give Rejected.
  QCOMPARE(about.exec(), int(QDialog::Accepted));
}

QTEST_MAIN(HelpAboutTest)
#include "help_about_test.moc"
