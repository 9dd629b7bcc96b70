// The dialog is laid out as designed, with no default or cancel button, and its plain view
// from the menu shows the table as stored and saves only on OK.

#include <QFile>
#include <QFontInfo>
#include <QFrame>

#include <string>

#include "dialog_fixture.h"

namespace zumbra::scores::testing {

// Checks the dialog's geometry, fonts, focus order and key handling, then what a plain showing
// displays and saves. The layout cases only construct the dialog and look its controls up by
// object name, so renaming a control breaks them. The others queue their clicks or keys with
// WhileShown before ShowTable and compare the results once the showing is over.
class HighScoresLayoutTest : public DialogTest {
  Q_OBJECT

 private slots:
  void layoutIsAsDesigned() {
    THighScores dialog;
    QCOMPARE(dialog.windowTitle(), QString("High Scores"));
    QCOMPARE(dialog.size(), QSize(379, 267));
    // Equal minimum and maximum sizes mean that the player cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.pos(), QPoint(245, 152));
    auto* panel = dialog.findChild<QFrame*>("Panel1");
    QVERIFY(panel);
    QCOMPARE(panel->geometry(), QRect(8, 16, 361, 201));
    QCOMPARE(panel->frameShadow(), QFrame::Sunken);
    QCOMPARE(Label(dialog, "Label7")->pos(), QPoint(264, 8));
    QCOMPARE(Label(dialog, "Label7")->text(), QString("Score"));
    for (int rank = 1; rank <= 6; ++rank) {
      const QString n = QString::number(rank);
      // Rows are 24 pixels apart: rank 1 has its top at 40 and rank 6 at 40 + 24 * 5 = 160,
      // measured inside the panel.
      const int top = 40 + 24 * (rank - 1);
      QCOMPARE(Label(dialog, "Label" + n)->pos(), QPoint(16, top));
      QCOMPARE(Label(dialog, "Label" + n)->text(), n + ".");
      QCOMPARE(Label(dialog, "Name" + n)->geometry(), QRect(40, top, 209, 17));
      QCOMPARE(Label(dialog, "Score" + n)->geometry(), QRect(264, top, 89, 17));
      QCOMPARE(Label(dialog, "Name" + n)->parentWidget(), panel);
    }
    // Shares its left edge and width with the names and ends at 8 + 24 = 32, above the first row
    // at 40.
    QCOMPARE(Edit1(dialog)->geometry(), QRect(40, 8, 209, 24));
    QCOMPARE(Edit1(dialog)->parentWidget(), panel);
    QVERIFY(Edit1(dialog)->isHidden());
    QCOMPARE(Button(dialog, "btnOK")->geometry(), QRect(96, 232, 81, 25));
    QCOMPARE(Button(dialog, "btnCancel")->geometry(), QRect(192, 232, 81, 25));
    // The right edge, 288 + 81 = 369, lines up with the panel's, 8 + 361.
    QCOMPARE(Button(dialog, "btnClear")->geometry(), QRect(288, 232, 81, 25));
    QCOMPARE(Button(dialog, "btnOK")->text(), QString("OK"));
    QCOMPARE(Button(dialog, "btnCancel")->text(), QString("Cancel"));
    QCOMPARE(Button(dialog, "btnClear")->text(), QString("Clear"));
  }

  void everyControlUsesBoldArialThirteenPixels() {
    THighScores dialog;
    const QList<QWidget*> widgets = dialog.findChildren<QWidget*>();
    // The panel, the heading, three labels for each of six ranks, the entry box and three buttons
    // make 24; without this check an empty list would pass the loop below.
    QVERIFY(widgets.size() >= 24);
    for (QWidget* widget : widgets) {
      QCOMPARE(widget->font().families().value(0), QString("Arial"));
      QCOMPARE(widget->font().pixelSize(), 13);
      QVERIFY(widget->font().bold());
    }
    // QFontInfo tells which font was really matched, so a system without Arial may answer with
    // Liberation Sans.
    const QString resolved = QFontInfo(dialog.font()).family();
    QVERIFY2(resolved == "Arial" || resolved == "Liberation Sans", qPrintable(resolved));
  }

  void entryBoxIsFirstInTheTabOrder() {
    THighScores dialog;
    QWidget* first = &dialog;
    // The focus chain is a ring, so the walk ends back at the dialog if nothing in it takes Tab,
    // and the comparison then fails.
    do {
      first = first->nextInFocusChain();
    } while (first != &dialog && !(first->focusPolicy() & Qt::TabFocus));
    QCOMPARE(first, static_cast<QWidget*>(Edit1(dialog)));
  }

  void noButtonIsDefaultAndEnterOrEscapePressNothing() {
    THighScores dialog;
    for (const char* name : {"btnOK", "btnCancel", "btnClear"}) {
      QVERIFY(!Button(dialog, name)->isDefault());
      // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would press a
      // focused one, so checking isDefault alone is not enough.
      QVERIFY(!Button(dialog, name)->autoDefault());
    }
    bool still_open = false;
    WhileShown(dialog, [&] {
      QTest::keyClick(Button(dialog, "btnOK"), Qt::Key_Return);
      QTest::keyClick(Button(dialog, "btnOK"), Qt::Key_Enter);
      QTest::keyClick(Button(dialog, "btnCancel"), Qt::Key_Escape);
      // A QDialog normally closes on Escape by itself, so the key is also sent to the dialog and
      // not just to a button.
      QTest::keyClick(&dialog, Qt::Key_Escape);
      still_open = dialog.isVisible();
    });
    dialog.ShowTable();
    QVERIFY(still_open);
    QVERIFY(!QFile::exists("zuhigh.dat"));
  }

  void menuViewWithoutFileShowsAndSavesTheDefaultTable() {
    THighScores dialog;
    QStringList names;
    QStringList scores;
    bool edit_hidden = false;
    WhileShown(dialog, [&] {
      names = Column(dialog, "Name");
      scores = Column(dialog, "Score");
      edit_hidden = Edit1(dialog)->isHidden();
      Click(dialog, "btnOK");
    });
    dialog.ShowTable();
    QCOMPARE(names, QStringList(6, " "));
    QCOMPARE(scores, QStringList(6, " 0"));
    QVERIFY(edit_hidden);
    // The scores keep their leading blank through the save, as OK writes the table back without
    // reformatting it.
    QCOMPARE(ReadBytes("zuhigh.dat"), kDefaultBytes);
  }

  void namesAreShownAsPlainText() {
    WriteBytes("zuhigh.dat",
               "<b>x</b>\r\nB&C\r\nC\r\nD\r\nE\r\nF\r\n6\r\n5\r\n4\r\n3\r\n2\r\n1\r\n");
    THighScores dialog;
    WhileShown(dialog, [&] { Click(dialog, "btnOK"); });
    dialog.ShowTable();
    // The format needs its own check: text() returns the raw string even when a label renders it
    // as rich text.
    QCOMPARE(Label(dialog, "Name1")->textFormat(), Qt::PlainText);
    QCOMPARE(Label(dialog, "Name1")->text(), QString("<b>x</b>"));
    QCOMPARE(ReadBytes("zuhigh.dat"),
             std::string("<b>x</b>\r\nB&C\r\nC\r\nD\r\nE\r\nF\r\n6\r\n5\r\n4\r\n3\r\n2\r\n1\r\n"));
  }
};

}  // namespace zumbra::scores::testing

int main(int argc, char** argv) {
  using namespace zumbra::scores::testing;
  return RunDialogTests<HighScoresLayoutTest>(argc, argv);
}

#include "high_scores_layout_test.moc"
