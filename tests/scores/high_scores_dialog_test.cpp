// The high-score dialog shows the table where the player expects it, puts the entry box over
// the new row, and changes the file only when OK is pressed; the game-over check opens it
// only for a score that beats a stored one.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "game/world.h"
#include "scores/game_over_check.h"
#include "scores/high_scores_dialog.h"
#include "support/errors.h"
#include "work_dir.h"

namespace zumbra::scores {
namespace {

using testing::ReadBytes;
using testing::ScopedWorkDir;
using testing::WriteBytes;

// Stands in for the program's one error report: errors escaping a handler are kept here.
class RecordingApplication : public QApplication {
 public:
  using QApplication::QApplication;
  // Qt delivers each event through notify(), so an exception leaving a handler is caught at the
  // innermost delivery and the modal loop around it keeps running. That lets a test look at the
  // dialog after an error. Only types derived from std::exception are kept; others pass on. The
  // false returned tells the sender that the event was not handled.
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
      errors.append(QString::fromUtf8(error.what()));
      return false;
    }
  }
  // Messages in the order they were caught. The application outlives the single tests, so init()
  // empties the list; tests compare it whole, which also catches a second, unexpected report.
  QStringList errors;
};

// The cast is valid only because main() builds a RecordingApplication; with a plain QApplication
// it would be undefined behaviour.
RecordingApplication& App() {
  return *static_cast<RecordingApplication*>(qApp);
}

// Twelve lines, six names and then six scores, followed by an empty line. An unused name is one
// space and an unused score is " 0" with a leading space, which tells a default table from a
// cleared one, whose scores are "0".
const std::string kDefaultBytes =
    " \r\n \r\n \r\n \r\n \r\n \r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n\r\n";
// Names by rank, then scores from high to low, so the name of rank n is line n and its score is
// line n + 6. The letters and scores are all different, so a shifted row shows at once.
const std::string kTable =
    "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n500\r\n400\r\n300\r\n200\r\n100\r\n50\r\n\r\n";

// findChild searches the whole tree below the dialog, so it also reaches the labels inside Panel1.
// It returns null if no QLabel bears the name.
QLabel* Label(QWidget& dialog, const QString& name) {
  return dialog.findChild<QLabel*>(name);
}
QLineEdit* Edit1(QWidget& dialog) {
  return dialog.findChild<QLineEdit*>("Edit1");
}
QPushButton* Button(QWidget& dialog, const QString& name) {
  return dialog.findChild<QPushButton*>(name);
}

// Reads the six labels in rank order, so prefix "Name" gives Name1 to Name6. The texts are copied,
// so a list taken inside the modal loop can be compared after the dialog has closed or changed.
QStringList Column(QWidget& dialog, const QString& prefix) {
  QStringList texts;
  for (int rank = 1; rank <= 6; ++rank)
    texts << Label(dialog, prefix + QString::number(rank))->text();
  return texts;
}

// Runs `steps` inside the dialog's modal loop after its preparation, then closes the dialog
// if the steps left it open, so that a failed step cannot hang the run. The preparation is
// queued when the showing starts, so a call queued from inside the loop comes after it.
void WhileShown(THighScores& dialog, std::function<void()> steps) {
  // With the dialog as context object, a call still pending when the dialog is destroyed is
  // dropped. The steps are copied into the lambda, but the locals they capture by reference must
  // live until the showing ends.
  QTimer::singleShot(0, &dialog, [&dialog, steps] {
    QMetaObject::invokeMethod(
        &dialog,
        [&dialog, steps] {
          // A failing QVERIFY or QCOMPARE in the steps returns only from the steps, so the closing
          // check below still runs.
          steps();
          if (dialog.isVisible()) dialog.reject();
        },
        Qt::QueuedConnection);
  });
}

// Types any text, letters beyond ASCII included, as key presses carrying that text.
void TypeText(QWidget* widget, const QString& text) {
  // The loop goes by UTF-16 unit, so a character beyond the basic plane would be sent as two
  // separate key presses.
  for (const QChar c : text) {
    // A line edit inserts the text carried by the event, so the key code can stay unknown.
    // sendEvent delivers at once, which keeps the letters in order and has them in the box before
    // the next click.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
}

// Press and release are delivered before this returns, so the button's handler has already run
// when the next step looks at the dialog. If the handler throws, RecordingApplication keeps the
// message and the steps go on.
void Click(QWidget& dialog, const QString& button) {
  QTest::mouseClick(Button(dialog, button), Qt::LeftButton);
}

// Leaves EnteringHighScore alone. Tests that call ShowForNewEntry() directly set it themselves;
// CheckHighScore() sets and clears it on its own.
game::World WorldWithScore(std::int32_t score) {
  game::World world;
  world.Score = score;
  return world;
}

}  // namespace

// Runs the dialog and the game-over check against a real zuhigh.dat. A showing blocks until the
// dialog closes, so each test first writes the file it needs, then registers its steps with
// WhileShown(), and only then makes the blocking call. What the steps read is kept in locals and
// mostly compared afterwards, together with the bytes left in the file.
class HighScoresDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and again for each data row, so no row sees the
  // file or the errors of the one before. Tests that write no zuhigh.dat count on finding none.
  void init() {
    dir_ = std::make_unique<ScopedWorkDir>();
    App().errors.clear();
  }
  // Releases the directory object before init() makes the next. Otherwise the assignment there
  // would build the new object first and destroy the old one after it.
  void cleanup() { dir_.reset(); }

  void layoutIsAsDesigned() {
    THighScores dialog;
    QCOMPARE(dialog.windowTitle(), QString("High Scores"));
    QCOMPARE(dialog.size(), QSize(379, 267));
    // Equal minimum and maximum sizes mean that the player cannot resize the dialog, which the
    // fixed pixel positions below depend on.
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
      // Rows are 24 pixels apart: rank 1 is at 40, rank 4 at 40 + 72 = 112 and rank 6 at 40 + 120
      // = 160. The entry tests expect the box at these same heights.
      const int top = 40 + 24 * (rank - 1);
      QCOMPARE(Label(dialog, "Label" + n)->pos(), QPoint(16, top));
      QCOMPARE(Label(dialog, "Label" + n)->text(), n + ".");
      QCOMPARE(Label(dialog, "Name" + n)->geometry(), QRect(40, top, 209, 17));
      QCOMPARE(Label(dialog, "Score" + n)->geometry(), QRect(264, top, 89, 17));
      // Positions are relative to the parent, so the name labels and Edit1 must share the panel
      // for equal y values to mean the same row.
      QCOMPARE(Label(dialog, "Name" + n)->parentWidget(), panel);
    }
    // The box has the left edge and width of the name labels, so moving it to a row needs only a
    // new y. Until an entry places it, it rests above the rows.
    QCOMPARE(Edit1(dialog)->geometry(), QRect(40, 8, 209, 24));
    QCOMPARE(Edit1(dialog)->parentWidget(), panel);
    // The dialog has not been shown yet, so isVisible() would be false for every child. isHidden()
    // is true only if the box itself was hidden.
    QVERIFY(Edit1(dialog)->isHidden());
    QCOMPARE(Button(dialog, "btnOK")->geometry(), QRect(96, 232, 81, 25));
    QCOMPARE(Button(dialog, "btnCancel")->geometry(), QRect(192, 232, 81, 25));
    QCOMPARE(Button(dialog, "btnClear")->geometry(), QRect(288, 232, 81, 25));
    QCOMPARE(Button(dialog, "btnOK")->text(), QString("OK"));
    QCOMPARE(Button(dialog, "btnCancel")->text(), QString("Cancel"));
    QCOMPARE(Button(dialog, "btnClear")->text(), QString("Clear"));
  }

  void everyControlUsesBoldArialThirteenPixels() {
    THighScores dialog;
    const QList<QWidget*> widgets = dialog.findChildren<QWidget*>();
    // The panel, seven numbered labels, six names, six scores, the box and three buttons make 24.
    // The bound keeps the loop from passing on an empty or partial list.
    QVERIFY(widgets.size() >= 24);
    for (QWidget* widget : widgets) {
      QCOMPARE(widget->font().families().value(0), QString("Arial"));
      QCOMPARE(widget->font().pixelSize(), 13);
      QVERIFY(widget->font().bold());
    }
    // The loop above checks the font asked for; QFontInfo gives the one really used. Liberation
    // Sans has the same character widths as Arial and commonly replaces it on Linux, so the layout
    // holds with either.
    const QString resolved = QFontInfo(dialog.font()).family();
    QVERIFY2(resolved == "Arial" || resolved == "Liberation Sans", qPrintable(resolved));
  }

  void noButtonIsDefaultAndEnterOrEscapePressNothing() {
    THighScores dialog;
    for (const char* name : {"btnOK", "btnCancel", "btnClear"}) {
      QVERIFY(!Button(dialog, name)->isDefault());
      // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter then
      // presses the focused one, so both properties have to be off.
      QVERIFY(!Button(dialog, name)->autoDefault());
    }
    bool still_open = false;
    WhileShown(dialog, [&] {
      QTest::keyClick(Button(dialog, "btnOK"), Qt::Key_Return);
      QTest::keyClick(Button(dialog, "btnOK"), Qt::Key_Enter);
      QTest::keyClick(Button(dialog, "btnCancel"), Qt::Key_Escape);
      QTest::keyClick(&dialog, Qt::Key_Escape);
      // Has to be read here, because WhileShown() closes the dialog right after the steps and
      // isVisible() is false by the time ShowTable() returns.
      still_open = dialog.isVisible();
    });
    dialog.ShowTable();
    QVERIFY(still_open);
    // OK saves even in a plain view, so a missing file proves that neither Return nor Enter
    // pressed it.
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
      // With nothing changed, OK still writes the table, which creates the file with the defaults.
      Click(dialog, "btnOK");
    });
    dialog.ShowTable();
    QCOMPARE(names, QStringList(6, " "));
    QCOMPARE(scores, QStringList(6, " 0"));
    QVERIFY(edit_hidden);
    QCOMPARE(ReadBytes("zuhigh.dat"), kDefaultBytes);
  }

  // Each row gives the score, the expected y of the box and the table while the entry is open. A
  // score of 300 ties with rank 3 and goes below it, to rank 4. The scores from there move down
  // and the last drops out. The new row still bears the name it had before, so "D" appears twice
  // until OK stores the typed one.
  void entryBoxLiesOverTheNewRow_data() {
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("top");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("scores");
    QTest::newRow("rank 1") << 1000 << 40 << QStringList{"A", "A", "B", "C", "D", "E"}
                            << QStringList{"1000", "500", "400", "300", "200", "100"};
    QTest::newRow("rank 4") << 300 << 112 << QStringList{"A", "B", "C", "D", "D", "E"}
                            << QStringList{"500", "400", "300", "300", "200", "100"};
    QTest::newRow("rank 6") << 51 << 160 << QStringList{"A", "B", "C", "D", "E", "F"}
                            << QStringList{"500", "400", "300", "200", "100", "51"};
  }

  void entryBoxLiesOverTheNewRow() {
    QFETCH(int, score);
    QFETCH(int, top);
    QFETCH(QStringList, names);
    QFETCH(QStringList, scores);
    WriteBytes("zuhigh.dat", kTable);
    THighScores dialog;
    game::World world = WorldWithScore(score);
    // CheckHighScore() normally sets this before it opens the dialog; here the dialog is called
    // without the check.
    world.EnteringHighScore = true;
    QStringList shown_names;
    QStringList shown_scores;
    WhileShown(dialog, [&] {
      QLineEdit* edit = Edit1(dialog);
      QVERIFY(edit->isVisible());
      QCOMPARE(edit->y(), top);
      // The box starts empty although the label beneath it still holds the old name, and it has
      // the focus, so the player can type at once.
      QCOMPARE(edit->text(), QString());
      QCOMPARE(dialog.focusWidget(), edit);
      shown_names = Column(dialog, "Name");
      shown_scores = Column(dialog, "Score");
      Click(dialog, "btnCancel");
    });
    dialog.ShowForNewEntry(world);
    QCOMPARE(shown_names, names);
    QCOMPARE(shown_scores, scores);
    QCOMPARE(ReadBytes("zuhigh.dat"), kTable);
  }

  void gameOverCheckStoresTheTypedName() {
    WriteBytes("zuhigh.dat", kTable);
    THighScores dialog;
    HighScoreList main_list;
    game::World world = WorldWithScore(1000);
    bool entering_while_open = false;
    WhileShown(dialog, [&] {
      // Read inside the loop, since the check has cleared the flag again by the time it returns.
      entering_while_open = world.EnteringHighScore;
      QTest::keyClicks(Edit1(dialog), "ZED");
      Click(dialog, "btnOK");
    });
    CheckHighScore(world, main_list, dialog);
    QVERIFY(entering_while_open);
    QVERIFY(!world.EnteringHighScore);
    QVERIFY(App().errors.isEmpty());
    // ZED and 1000 go in at the top, each old row moves down by one, and F with its 50 falls off
    // the end.
    QCOMPARE(ReadBytes("zuhigh.dat"),
             std::string("ZED\r\nA\r\nB\r\nC\r\nD\r\nE\r\n1000\r\n500\r\n400\r\n300\r\n200\r\n100"
                         "\r\n\r\n"));
    QCOMPARE(main_list.Lines(0), std::string("A"));  // the check only reads its own list
  }

  void checkOnTheDefaultTableWithoutAFile() {
    THighScores dialog;
    HighScoreList main_list;
    game::World world = WorldWithScore(10);
    WhileShown(dialog, [&] {
      // 10 beats the default " 0" in the first row, so the box lies at rank 1. The untouched rows
      // keep their leading space in the saved file.
      QCOMPARE(Edit1(dialog)->y(), 40);
      QTest::keyClicks(Edit1(dialog), "ANN");
      Click(dialog, "btnOK");
    });
    CheckHighScore(world, main_list, dialog);
    QCOMPARE(
        ReadBytes("zuhigh.dat"),
        std::string("ANN\r\n \r\n \r\n \r\n \r\n \r\n10\r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n\r\n"));
  }

  // A score must be strictly greater than a stored one: 50 against a lowest score of 50 does not
  // qualify, nor does 0 against the default zeros.
  void checkOpensNoDialogForAScoreThatBeatsNone_data() {
    QTest::addColumn<int>("score");
    QTest::addColumn<bool>("with_file");
    QTest::newRow("equal to the lowest") << 50 << true;
    QTest::newRow("zero on the default table") << 0 << false;
  }

  void checkOpensNoDialogForAScoreThatBeatsNone() {
    QFETCH(int, score);
    QFETCH(bool, with_file);
    if (with_file) WriteBytes("zuhigh.dat", kTable);
    THighScores dialog;
    HighScoreList main_list;
    game::World world = WorldWithScore(score);
    bool opened = false;
    WhileShown(dialog, [&] { opened = dialog.isVisible(); });
    CheckHighScore(world, main_list, dialog);
    // If no dialog opened, no event loop has run yet and the timer from WhileShown() is still
    // waiting. Events are processed here so that it does not go unserved, while the locals it
    // refers to still exist.
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    QVERIFY(!world.EnteringHighScore);
    // The check must not create a file either, so the file exists afterwards only if the test
    // wrote it.
    QCOMPARE(QFile::exists("zuhigh.dat"), with_file);
  }

  void checkStopsAtABadScoreLine() {
    // The third score has a trailing space and is rejected, while the leading space in " 0" is
    // accepted. 1000 already beats the 500 in the first row, yet the error must still come out.
    WriteBytes("zuhigh.dat", "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n500\r\n400\r\n0 \r\n200\r\n100\r\n50");
    THighScores dialog;
    HighScoreList main_list;
    game::World world = WorldWithScore(1000);
    WhileShown(dialog, [] {});  // closes the dialog should it open by mistake
    try {
      // Called straight from the test and not from an event handler, so the exception reaches this
      // try block and not the application's error list.
      CheckHighScore(world, main_list, dialog);
      QFAIL("the bad line was not reported");
    } catch (const EConvertError& error) {
      QCOMPARE(QString(error.what()), QString("'0 ' is not a valid integer value"));
    }
    // The flag must not stay set when the check ends with an exception, or the game would go on as
    // if an entry were open.
    QVERIFY(!world.EnteringHighScore);
    QVERIFY(!dialog.isVisible());
  }

  void typingNothingStoresAnEmptyName() {
    WriteBytes("zuhigh.dat", kTable);
    THighScores dialog;
    game::World world = WorldWithScore(51);
    world.EnteringHighScore = true;
    // 51 takes rank 6, so the empty box replaces F with an empty line. The line itself must
    // remain, or the scores after it would move up by one.
    WhileShown(dialog, [&] { Click(dialog, "btnOK"); });
    dialog.ShowForNewEntry(world);
    QCOMPARE(
        ReadBytes("zuhigh.dat"),
        std::string("A\r\nB\r\nC\r\nD\r\nE\r\n\r\n500\r\n400\r\n300\r\n200\r\n100\r\n51\r\n\r\n"));
  }

  // A stored name holds at most 255 bytes of UTF-8, so 300 letters are cut to 255. The accented
  // letter takes two bytes, and 200 of them make 400 bytes; 127 whole letters fill 254, and the
  // last byte stays unused because half a letter would not be valid text.
  void longAndAccentedNamesAreStoredAsTypedBytes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("300 letters") << QString(300, 'n') << QByteArray(255, 'n');
    QTest::newRow("accented") << QString::fromUtf8("Zo\xC3\xAB") << QByteArray("Zo\xC3\xAB");
    QString accents;
    for (int i = 0; i < 200; ++i) accents += QChar(0xE9);
    QByteArray cut;
    for (int i = 0; i < 127; ++i) cut += "\xC3\xA9";
    QTest::newRow("accents cut between characters") << accents << cut;
  }

  void longAndAccentedNamesAreStoredAsTypedBytes() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    THighScores dialog;
    game::World world = WorldWithScore(10);
    world.EnteringHighScore = true;
    WhileShown(dialog, [&] {
      // Uses TypeText() since the data holds letters beyond ASCII. Without a file the score of 10
      // takes rank 1, so the name is the first line stored.
      TypeText(Edit1(dialog), typed);
      Click(dialog, "btnOK");
    });
    dialog.ShowForNewEntry(world);
    QCOMPARE(QByteArray::fromStdString(ReadBytes("zuhigh.dat")),
             stored + "\r\n \r\n \r\n \r\n \r\n \r\n10\r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n\r\n");
  }

  void clearThenOkDuringAnEntry() {
    WriteBytes("zuhigh.dat", kTable);
    THighScores dialog;
    game::World world = WorldWithScore(300);
    world.EnteringHighScore = true;
    WhileShown(dialog, [&] {
      QTest::keyClicks(Edit1(dialog), "NEW");
      Click(dialog, "btnClear");
      // Clear empties the shown table, the new score included, but leaves the box, its text and
      // its row alone. Its zeros have no leading space, unlike the defaults.
      QCOMPARE(Column(dialog, "Name"), QStringList(6, " "));
      QCOMPARE(Column(dialog, "Score"), QStringList(6, "0"));
      QVERIFY(Edit1(dialog)->isVisible());
      QCOMPARE(Edit1(dialog)->y(), 112);
      QCOMPARE(Edit1(dialog)->text(), QString("NEW"));
      Click(dialog, "btnOK");
    });
    dialog.ShowForNewEntry(world);
    // OK puts the typed name on rank 4, where the box was, although every score is now 0; the row
    // is not placed anew.
    QCOMPARE(ReadBytes("zuhigh.dat"),
             std::string(" \r\n \r\n \r\nNEW\r\n \r\n \r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\r\n"));
  }

  void clearThenOkFromTheMenu() {
    WriteBytes("zuhigh.dat", kTable);
    THighScores dialog;
    WhileShown(dialog, [&] {
      Click(dialog, "btnClear");
      Click(dialog, "btnOK");
    });
    dialog.ShowTable();
    QCOMPARE(ReadBytes("zuhigh.dat"),
             std::string(" \r\n \r\n \r\n \r\n \r\n \r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\r\n"));
  }

  void clearThenCancelChangesNothing() {
    WriteBytes("zuhigh.dat", kTable);
    THighScores dialog;
    WhileShown(dialog, [&] {
      Click(dialog, "btnClear");
      Click(dialog, "btnCancel");
    });
    dialog.ShowTable();
    QCOMPARE(ReadBytes("zuhigh.dat"), kTable);
    // Besides the file, the list behind the labels must still hold the old table, so Clear alone
    // changes only what is shown.
    QCOMPARE(dialog.Memo1().Text(), kTable);
  }

  void cancelOrCloseBoxDuringAnEntryLeavesTheFile_data() {
    QTest::addColumn<bool>("close_box");
    QTest::newRow("Cancel") << false;
    QTest::newRow("close box") << true;
  }

  void cancelOrCloseBoxDuringAnEntryLeavesTheFile() {
    QFETCH(bool, close_box);
    WriteBytes("zuhigh.dat", kTable);
    THighScores dialog;
    game::World world = WorldWithScore(1000);
    world.EnteringHighScore = true;
    WhileShown(dialog, [&] {
      QTest::keyClicks(Edit1(dialog), "GONE");
      if (close_box) {
        // Closing the window must end like Cancel, with the result Rejected and no save.
        dialog.close();
      } else {
        Click(dialog, "btnCancel");
      }
    });
    dialog.ShowForNewEntry(world);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(ReadBytes("zuhigh.dat"), kTable);

    // The same dialog is shown again to prove that the cancelled 1000 is gone: the second showing
    // has the scores of the file.
    QStringList scores_next_time;
    WhileShown(dialog, [&] {
      scores_next_time = Column(dialog, "Score");
      Click(dialog, "btnCancel");
    });
    dialog.ShowTable();
    QCOMPARE(scores_next_time, (QStringList{"500", "400", "300", "200", "100", "50"}));
  }

  // Here no file exists to replace the list, so the 70 placed by the cancelled entry is still
  // there at the next showing, and OK then saves it. Its name is the default single space, because
  // nothing was stored from the box.
  void cancelledEntryWithoutAFileStaysInTheDialogsList() {
    THighScores dialog;
    game::World world = WorldWithScore(70);
    world.EnteringHighScore = true;
    WhileShown(dialog, [&] { Click(dialog, "btnCancel"); });
    dialog.ShowForNewEntry(world);

    QStringList scores;
    bool edit_hidden = false;
    WhileShown(dialog, [&] {
      scores = Column(dialog, "Score");
      edit_hidden = Edit1(dialog)->isHidden();
      Click(dialog, "btnOK");
    });
    dialog.ShowTable();
    QCOMPARE(scores, (QStringList{"70", " 0", " 0", " 0", " 0", " 0"}));
    QVERIFY(edit_hidden);
    QCOMPARE(ReadBytes("zuhigh.dat"),
             std::string(" \r\n \r\n \r\n \r\n \r\n \r\n70\r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n\r\n"));
  }

  // The check and the dialog keep separate lists; when the dialog's own list has no row
  // for the score, OK must not write the empty box over the name of an earlier entry.
  void qualifiedScoreThatTheDialogCannotPlaceOverwritesNoName() {
    WriteBytes("zuhigh.dat", kTable);
    THighScores dialog;
    game::World earlier = WorldWithScore(1000);
    earlier.EnteringHighScore = true;
    WhileShown(dialog, [&] {
      QTest::keyClicks(Edit1(dialog), "TOP");
      Click(dialog, "btnOK");
    });
    dialog.ShowForNewEntry(earlier);
    // Lines count from 0 and the six names take 0 to 5, so 6 is the score line of rank 1.
    QCOMPARE(dialog.NewScoreLine(), std::int16_t{6});
    const std::string saved = ReadBytes("zuhigh.dat");
    // Without the file, the dialog keeps its own scores, 1000 down to 100, while the check below
    // starts from a default list.
    QFile::remove("zuhigh.dat");

    HighScoreList main_list;  // default: every score above 0 qualifies
    game::World world = WorldWithScore(60);
    bool edit_hidden = false;
    WhileShown(dialog, [&] {
      edit_hidden = Edit1(dialog)->isHidden();
      Click(dialog, "btnOK");
    });
    CheckHighScore(world, main_list, dialog);
    QVERIFY(edit_hidden);
    // 60 beats the zeros in the check's list but not the lowest 100 in the dialog's, so no row is
    // found and the 6 of the earlier entry remains. If OK relied on that number alone, the empty
    // box would wipe out TOP.
    QCOMPARE(dialog.NewScoreLine(), std::int16_t{6});
    QCOMPARE(ReadBytes("zuhigh.dat"), saved);
  }

  void oversizedFileIsReportedAndTheDialogStaysOpen() {
    const std::string oversized(32759, 'x');
    WriteBytes("zuhigh.dat", oversized);
    THighScores dialog;
    bool open_after_error = false;
    QStringList names;
    WhileShown(dialog, [&] {
      open_after_error = dialog.isVisible();
      names = Column(dialog, "Name");
      Click(dialog, "btnCancel");
    });
    dialog.ShowTable();
    // The preparation runs inside the modal loop, so its error goes to the application and does
    // not leave ShowTable(). The labels then show the default names, and Cancel leaves the large
    // file as it was.
    QCOMPARE(App().errors, QStringList{"Text greater than 32K"});
    QVERIFY(open_after_error);
    QCOMPARE(names, QStringList(6, " "));
    QCOMPARE(ReadBytes("zuhigh.dat"), oversized);
  }

  void badScoreLineDuringPreparationIsReportedAndNothingIsWritten() {
    const std::string bad =
        "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nlots\r\n400\r\n300\r\n200\r\n100\r\n50\r\n";
    WriteBytes("zuhigh.dat", bad);
    THighScores dialog;
    game::World world = WorldWithScore(1000);
    world.EnteringHighScore = true;
    bool edit_hidden = false;
    QStringList scores;
    WhileShown(dialog, [&] {
      edit_hidden = Edit1(dialog)->isHidden();
      scores = Column(dialog, "Score");
      Click(dialog, "btnCancel");
    });
    dialog.ShowForNewEntry(world);
    QCOMPARE(App().errors, QStringList{"'lots' is not a valid integer value"});
    QVERIFY(edit_hidden);
    // The rows are shown as read, even the one that is not a number. Only placing the new score
    // needs the conversion, and its failure leaves the box hidden.
    QCOMPARE(scores, (QStringList{"lots", "400", "300", "200", "100", "50"}));
    QCOMPARE(ReadBytes("zuhigh.dat"), bad);
  }

  void failedSaveKeepsTheDialogOpenUntilCancel() {
    // A directory with the file's name makes creating the file fail. Opening the dialog over it
    // reports nothing; the only error comes from the save.
    QVERIFY(QDir().mkdir("zuhigh.dat"));
    THighScores dialog;
    bool open_after_error = false;
    // The failing save throws while the mouse release is delivered, notify() returns false, and Qt
    // Test warns about it. ignoreMessage() also fails the test if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg,
                         "Mouse event \"MouseRelease\" not accepted by receiving widget");
    WhileShown(dialog, [&] {
      Click(dialog, "btnOK");
      open_after_error = dialog.isVisible();
      Click(dialog, "btnCancel");
    });
    dialog.ShowTable();
    QCOMPARE(App().errors, QStringList{"Cannot create file zuhigh.dat"});
    QVERIFY(open_after_error);
    QVERIFY(!dialog.isVisible());
    // The failed save must leave nothing else behind in the directory.
    QCOMPARE(dir_->Entries(), std::vector<std::string>{"zuhigh.dat"});
  }

  void namesAreShownAsPlainText() {
    WriteBytes("zuhigh.dat",
               "<b>x</b>\r\nB&C\r\nC\r\nD\r\nE\r\nF\r\n6\r\n5\r\n4\r\n3\r\n2\r\n1\r\n");
    THighScores dialog;
    WhileShown(dialog, [&] { Click(dialog, "btnOK"); });
    dialog.ShowTable();
    // A QLabel guesses the format by default and would show this name as a bold x without its
    // tags.
    QCOMPARE(Label(dialog, "Name1")->textFormat(), Qt::PlainText);
    QCOMPARE(Label(dialog, "Name1")->text(), QString("<b>x</b>"));
    // The input ends with one line break, not with the empty line of kTable, and saving keeps it
    // that way.
    QCOMPARE(ReadBytes("zuhigh.dat"),
             std::string("<b>x</b>\r\nB&C\r\nC\r\nD\r\nE\r\nF\r\n6\r\n5\r\n4\r\n3\r\n2\r\n1\r\n"));
  }

 private:
  // Held by pointer so that init() and cleanup() can create and destroy it around each test, while
  // the test object itself lives for the whole run.
  std::unique_ptr<ScopedWorkDir> dir_;
};

}  // namespace zumbra::scores

// QTEST_MAIN would create a plain QApplication, which App() could not cast, so the application is
// built here by hand. It must exist before any widget does. The exit code is nonzero if a test
// failed.
int main(int argc, char** argv) {
  zumbra::scores::RecordingApplication app(argc, argv);
  zumbra::scores::HighScoresDialogTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "high_scores_dialog_test.moc"
