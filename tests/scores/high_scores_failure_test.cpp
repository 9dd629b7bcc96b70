// A table file that cannot be read or written is reported while the dialog stays open, and
// nothing is written over it unless OK succeeds; a table that could not be read is replaced
// only after the player pressed Clear.

#include <QDir>

#include <string>
#include <vector>

#include "dialog_fixture.h"

namespace zumbra::scores::testing {

// Drives the high score dialog against a bad table file and checks the errors reported, whether
// the dialog stays open and what the file holds afterwards. A case hands WhileShown the steps to
// take on the open dialog before it calls ShowTable or ShowForNewEntry, because the steps run
// during that showing. What they see is kept in locals and compared after it, since a failed
// QCOMPARE returns from the function it stands in and inside the lambda could skip a click that
// still has to come.
class HighScoresFailureTest : public DialogTest {
  Q_OBJECT

 private slots:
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
    QCOMPARE(App().errors, QStringList{"Text greater than 32K"});
    QVERIFY(open_after_error);
    // A failed read leaves six blank names on show, the same as with no file at all.
    QCOMPARE(names, QStringList(6, " "));
    QCOMPARE(ReadBytes("zuhigh.dat"), oversized);
  }

  void okKeepsATableThatCouldNotBeReadUntilClearIsPressed() {
    const std::string oversized(32759, 'x');
    WriteBytes("zuhigh.dat", oversized);
    THighScores dialog;
    bool open_after_ok = false;
    std::string after_ok;
    // Has to be registered before the warning is printed; QTest also fails the case if the message
    // never comes.
    QTest::ignoreMessage(QtWarningMsg,
                         "Mouse event \"MouseRelease\" not accepted by receiving widget");
    WhileShown(dialog, [&] {
      Click(dialog, "btnOK");
      open_after_ok = dialog.isVisible();
      after_ok = ReadBytes("zuhigh.dat");
      Click(dialog, "btnClear");
      Click(dialog, "btnOK");
    });
    dialog.ShowTable();
    // The first error comes from reading the file for the showing, the second from the OK pressed
    // before Clear.
    QCOMPARE(App().errors,
             (QStringList{"Text greater than 32K",
                          "zuhigh.dat could not be read, so OK keeps it as it is; Clear, then "
                          "OK, starts a new table"}));
    QVERIFY(open_after_ok);
    QVERIFY(after_ok == oversized);
    QVERIFY(!dialog.isVisible());
    // Clear stores "0" without the leading blank that the default scores have.
    QCOMPARE(ReadBytes("zuhigh.dat"),
             std::string(" \r\n \r\n \r\n \r\n \r\n \r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\r\n"));
  }

  void aClearInAnEarlierShowingDoesNotCount() {
    const std::string oversized(32759, 'x');
    // One dialog object serves both showings, so a Clear remembered from the first would reach the
    // second.
    THighScores dialog;
    WhileShown(dialog, [&] { Click(dialog, "btnClear"); });
    dialog.ShowTable();
    WriteBytes("zuhigh.dat", oversized);
    QTest::ignoreMessage(QtWarningMsg,
                         "Mouse event \"MouseRelease\" not accepted by receiving widget");
    WhileShown(dialog, [&] { Click(dialog, "btnOK"); });
    dialog.ShowTable();
    // One error is for the read and one for the refused OK; a Clear still in force would let OK
    // overwrite the file and leave only the first.
    QCOMPARE(App().errors.size(), 2);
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
    // The column shows the stored text as it is, even where it is not a number.
    QCOMPARE(scores, (QStringList{"lots", "400", "300", "200", "100", "50"}));
    QCOMPARE(ReadBytes("zuhigh.dat"), bad);
  }

  void failedSaveKeepsTheDialogOpenUntilCancel() {
    // A folder under the table's name makes the save fail.
    QVERIFY(QDir().mkdir("zuhigh.dat"));
    THighScores dialog;
    bool open_after_error = false;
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
    // The folder is still the only entry, so the failed save left no temporary file.
    QCOMPARE(dir_->Entries(), std::vector<std::string>{"zuhigh.dat"});
  }
};

}  // namespace zumbra::scores::testing

int main(int argc, char** argv) {
  using namespace zumbra::scores::testing;
  return RunDialogTests<HighScoresFailureTest>(argc, argv);
}

#include "high_scores_failure_test.moc"
