// A qualifying score is placed in its row with the entry box over it, the typed name reaches
// the file only through OK, and Cancel, the close box and Clear change nothing stored.

#include <QFile>

#include <string>

#include "desktop/dialogs/game_over_check.h"
#include "support/errors.h"

#include "dialog_fixture.h"

namespace zumbra::scores::testing {

// Drives a score entry from the finished game to the saved bytes, either through CheckHighScore()
// or by calling ShowForNewEntry() with the flag already set. Both block while the dialog is open,
// so each test registers its steps with WhileShown() first and compares the results after the call
// returns. The file, the dialog's own list and the check's list are separate copies of the table,
// and several tests make them differ on purpose to see which one counts.
class HighScoresEntryTest : public DialogTest {
  Q_OBJECT

 private slots:
  // The expected y follows from the rank: 40 for the first row and 24 more for each one below, so
  // 112 for rank 4 and 160 for rank 6. The 300 ties with an older 300 and is placed beneath it.
  // Names from the new row on move down, but the row itself keeps its old name for now, hence the
  // doubled letter.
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
    // Set by hand because this test goes round the check that would otherwise do it.
    world.EnteringHighScore = true;
    QStringList shown_names;
    QStringList shown_scores;
    WhileShown(dialog, [&] {
      QLineEdit* edit = Edit1(dialog);
      QVERIFY(edit->isVisible());
      QCOMPARE(edit->y(), top);
      QCOMPARE(edit->text(), QString());
      QCOMPARE(dialog.focusWidget(), edit);
      shown_names = Column(dialog, "Name");
      shown_scores = Column(dialog, "Score");
      // Cancelling here lets the last comparison show that placing the row changed only the dialog
      // and not the file.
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
      // The flag holds only while the dialog is open, so it has to be caught inside the loop;
      // after the call it must be false again.
      entering_while_open = world.EnteringHighScore;
      QTest::keyClicks(Edit1(dialog), "ZED");
      Click(dialog, "btnOK");
    });
    CheckHighScore(world, main_list, dialog);
    QVERIFY(entering_while_open);
    QVERIFY(!world.EnteringHighScore);
    QVERIFY(App().errors.isEmpty());
    QCOMPARE(ReadBytes("zuhigh.dat"),
             std::string("ZED\r\nA\r\nB\r\nC\r\nD\r\nE\r\n1000\r\n500\r\n400\r\n300\r\n200\r\n100"
                         "\r\n\r\n"));
    QCOMPARE(main_list.Lines(0), std::string("A"));  // the check only reads its own list
  }

  // Two games over one file: the second saves BOB while the first has its entry open, and
  // the first one's OK keeps BOB's row beside its own.
  void twoGamesSavingCrosswiseBothKeepTheirRows() {
    WriteBytes("zuhigh.dat", kTable);
    THighScores first;
    // Each dialog loads its own copy of the table; the file is all they share.
    THighScores second;
    game::World first_world = WorldWithScore(1000);
    first_world.EnteringHighScore = true;
    game::World second_world = WorldWithScore(450);
    second_world.EnteringHighScore = true;
    int first_rank_top = 0;
    WhileShown(first, [&] {
      first_rank_top = Edit1(first)->y();
      // Registered inside the first dialog's steps, so the second showing runs as a modal loop
      // nested in the first one. ShowForNewEntry() below returns only after BOB has been saved,
      // and only then is ANN typed.
      WhileShown(second, [&] {
        QTest::keyClicks(Edit1(second), "BOB");
        Click(second, "btnOK");
      });
      second.ShowForNewEntry(second_world);
      QTest::keyClicks(Edit1(first), "ANN");
      Click(first, "btnOK");
    });
    first.ShowForNewEntry(first_world);
    QVERIFY(App().errors.isEmpty());
    QCOMPARE(first_rank_top, 40);
    // BOB's 450 went between 500 and 400 while the first dialog still held the table without it.
    // The first OK must therefore put 1000 into the file as it is now: saving its own older copy
    // would lose BOB. With two new rows, E and F drop out.
    QCOMPARE(ReadBytes("zuhigh.dat"),
             std::string("ANN\r\nA\r\nBOB\r\nB\r\nC\r\nD\r\n1000\r\n500\r\n450\r\n400"
                         "\r\n300\r\n200\r\n\r\n"));
  }

  void checkOnTheDefaultTableWithoutAFile() {
    THighScores dialog;
    HighScoreList main_list;
    game::World world = WorldWithScore(10);
    WhileShown(dialog, [&] {
      // Any score above 0 beats the default table, and 10 lands in the first row. The rows below
      // keep " 0" with its space when saved.
      QCOMPARE(Edit1(dialog)->y(), 40);
      QTest::keyClicks(Edit1(dialog), "ANN");
      Click(dialog, "btnOK");
    });
    CheckHighScore(world, main_list, dialog);
    QCOMPARE(
        ReadBytes("zuhigh.dat"),
        std::string("ANN\r\n \r\n \r\n \r\n \r\n \r\n10\r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n\r\n"));
  }

  // Both rows are ties, 50 with the lowest stored score and 0 with the default zeros, and a tie
  // does not qualify.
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
    // Gives the steps still waiting from WhileShown() an event loop, since the check should have
    // opened none.
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    QVERIFY(!world.EnteringHighScore);
    QCOMPARE(QFile::exists("zuhigh.dat"), with_file);
  }

  void checkStopsAtABadScoreLine() {
    // Only the third score is bad, because of its trailing space. The error must appear although
    // 1000 already beats the first score, so the check may not stop reading at the first one
    // beaten.
    WriteBytes("zuhigh.dat", "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n500\r\n400\r\n0 \r\n200\r\n100\r\n50");
    THighScores dialog;
    HighScoreList main_list;
    game::World world = WorldWithScore(1000);
    WhileShown(dialog, [] {});  // closes the dialog should it open by mistake
    try {
      CheckHighScore(world, main_list, dialog);
      QFAIL("the bad line was not reported");
    } catch (const EConvertError& error) {
      QCOMPARE(QString(error.what()), QString("'0 ' is not a valid integer value"));
    }
    // An error on the way must not leave the game marked as entering a score.
    QVERIFY(!world.EnteringHighScore);
    QVERIFY(!dialog.isVisible());
  }

  void typingNothingStoresAnEmptyName() {
    WriteBytes("zuhigh.dat", kTable);
    THighScores dialog;
    game::World world = WorldWithScore(51);
    world.EnteringHighScore = true;
    // OK with an empty box replaces F by an empty line. The line has to stay, since scores are
    // found by their position after six names.
    WhileShown(dialog, [&] { Click(dialog, "btnOK"); });
    dialog.ShowForNewEntry(world);
    QCOMPARE(
        ReadBytes("zuhigh.dat"),
        std::string("A\r\nB\r\nC\r\nD\r\nE\r\n\r\n500\r\n400\r\n300\r\n200\r\n100\r\n51\r\n\r\n"));
  }

  // The limit is 255 bytes, not letters. Each accented letter takes two bytes in UTF-8, so 127 of
  // them, 254 bytes, are kept, and the cut never falls inside a letter.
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
      TypeText(Edit1(dialog), typed);
      Click(dialog, "btnOK");
    });
    dialog.ShowForNewEntry(world);
    QCOMPARE(QByteArray::fromStdString(ReadBytes("zuhigh.dat")),
             stored + "\r\n \r\n \r\n \r\n \r\n \r\n10\r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n\r\n");
  }

  void pastedLineBreakDoesNotSplitTheRow() {
    THighScores dialog;
    game::World world = WorldWithScore(10);
    world.EnteringHighScore = true;
    WhileShown(dialog, [&] {
      // insert() takes the whole text in one go, as a paste would. The line break is stored as a
      // space; kept as it is, it would add a line and shift every score by one.
      Edit1(dialog)->insert("AN\nN");
      Click(dialog, "btnOK");
    });
    dialog.ShowForNewEntry(world);
    QCOMPARE(
        ReadBytes("zuhigh.dat"),
        std::string("AN N\r\n \r\n \r\n \r\n \r\n \r\n10\r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n\r\n"));
  }

  void clearThenOkDuringAnEntry() {
    WriteBytes("zuhigh.dat", kTable);
    THighScores dialog;
    game::World world = WorldWithScore(300);
    world.EnteringHighScore = true;
    WhileShown(dialog, [&] {
      QTest::keyClicks(Edit1(dialog), "NEW");
      Click(dialog, "btnClear");
      // Clear resets the shown names and scores but not the entry in progress: the box stays on
      // rank 4 with its text, and OK then stores NEW there with a score of 0.
      QCOMPARE(Column(dialog, "Name"), QStringList(6, " "));
      QCOMPARE(Column(dialog, "Score"), QStringList(6, "0"));
      QVERIFY(Edit1(dialog)->isVisible());
      QCOMPARE(Edit1(dialog)->y(), 112);
      QCOMPARE(Edit1(dialog)->text(), QString("NEW"));
      Click(dialog, "btnOK");
    });
    dialog.ShowForNewEntry(world);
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
    // The list behind the labels is compared too, since Clear must not touch it before OK.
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
        // The close box has to give the same Rejected result as the button.
        dialog.close();
      } else {
        Click(dialog, "btnCancel");
      }
    });
    dialog.ShowForNewEntry(world);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(ReadBytes("zuhigh.dat"), kTable);

    QStringList scores_next_time;
    // Shows the dialog a second time: the file is there to be read, so the cancelled 1000 does not
    // come back.
    WhileShown(dialog, [&] {
      scores_next_time = Column(dialog, "Score");
      Click(dialog, "btnCancel");
    });
    dialog.ShowTable();
    QCOMPARE(scores_next_time, (QStringList{"500", "400", "300", "200", "100", "50"}));
  }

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
    // Without a file nothing replaces the list between the two showings, so the cancelled 70 is
    // still in the first row. The following OK saves it under the default name, a single space.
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
    QCOMPARE(dialog.NewScoreLine(), std::int16_t{6});
    const std::string saved = ReadBytes("zuhigh.dat");
    // Removing the file makes the two lists differ: the dialog still holds 1000 down to 100, and
    // the check sees only zeros.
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
    // 60 qualifies for the check but finds no row among the dialog's scores, so the line number is
    // still that of TOP. OK must go by whether a row was placed in this showing, not by the number
    // left over.
    QCOMPARE(dialog.NewScoreLine(), std::int16_t{6});
    QCOMPARE(ReadBytes("zuhigh.dat"), saved);
  }
};

}  // namespace zumbra::scores::testing

int main(int argc, char** argv) {
  using namespace zumbra::scores::testing;
  // Runs the one test class of this program and passes its result on as the exit code.
  return RunDialogTests<HighScoresEntryTest>(argc, argv);
}

#include "high_scores_entry_test.moc"
