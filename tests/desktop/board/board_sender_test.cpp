// Games reach the board only once the player opted in, each exactly once, whatever the board
// did meanwhile; a replay leaves the outbox only when the board has judged it, and the
// player's token is made once and kept where only the player can read it.

#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "desktop/board/board_player.h"
#include "desktop/board/board_sender.h"
#include "fake_board.h"
#include "port_hold.h"

using zumbra::app::BoardChoice;
using zumbra::app::BoardSender;
using zumbra::app::Outbox;
using zumbra::app::SentGame;
using zumbra::app::SubmissionAnswer;
using zumbra::app::testing::FakeBoard;
using zumbra::app::testing::PortHold;

namespace {

// Gives short replay texts to a BoardSender and checks three things: which requests the board got,
// which games stay in the outbox, and what LastGame tells. Sending joins the sender to a temporary
// folder of its own. Answers arrive only while Qt's event loop runs, so the tests wait through
// WaitFor instead of sleeping. The score in a text's end line identifies the game later: Game(350)
// ends with "end 100 350 00ff", and its verdict is expected to carry 350.
std::string Game(int score) {
  return "zumbra-replay 2\nplayfield 569 385\nend 100 " + std::to_string(score) + " 00ff\n";
}

// A sender writing into the test's own folders.
struct Sending {
  // The choice is set once the sender exists, as the player's settings would be; tests that need
  // another name call SetChoice again.
  explicit Sending(const std::string& address, bool send = true)
      : sender(Outbox(Path("outbox")), Path("data")) {
    sender.SetChoice(BoardChoice{address, "Tester", send});
  }
  // Only names a path and creates nothing, so a test can check that the sender made no folder.
  std::filesystem::path Path(const char* name) const {
    return std::filesystem::path(folder.path().toStdString()) / name;
  }
  // The board made the player before: sending goes straight to the replays.
  void KnownTo(const std::string& address) {
    // The sender is already built when a test calls this, so the file must be written before the
    // first game ends, and the sender must read it no earlier than that.
    zumbra::app::SaveBoardPlayers(Path("data"), {{address, {1, std::string(64, 'a'), "Tester"}}});
  }
  // Opens the outbox anew on the same folder, so the count comes from the files on disk and not
  // from what the sender remembers.
  int Waiting() const { return static_cast<int>(Outbox(Path("outbox")).Waiting().size()); }
  // Runs the event loop until the condition holds; false means that the time ran out, 15 seconds
  // unless told otherwise.
  bool WaitFor(std::function<bool()> done, int ms = 15000) { return QTest::qWaitFor(done, ms); }
  // True for an accepted game and for a rejected one, so a test that cares must look at the status
  // too.
  bool Judged() {
    return WaitFor([this] { return sender.LastGame().state == SentGame::State::Judged; });
  }

  // The folder must stay above the sender: members are built in this order, and the sender's paths
  // come from the folder. They go in the reverse order, so the sender is gone before its files are
  // removed.
  QTemporaryDir folder;
  BoardSender sender;
};

}  // namespace

class BoardSenderTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row lacks one of the two things that sending needs, so neither an address nor the switch
  // is enough alone.
  void nothingIsSentOrKeptUntilThePlayerOptsIn_data() {
    QTest::addColumn<bool>("address");
    QTest::addColumn<bool>("send");
    QTest::newRow("no address, sending on") << false << true;
    QTest::newRow("an address, sending off") << true << false;
  }
  void nothingIsSentOrKeptUntilThePlayerOptsIn() {
    QFETCH(bool, address);
    QFETCH(bool, send);
    FakeBoard board;
    Sending sending(address ? board.Address() : "", send);
    QVERIFY(!sending.sender.Enabled());
    sending.sender.GameEnded(Game(10));
    sending.sender.SendWaiting();
    // There is no event to wait for when nothing should happen, so a wrong request gets 300 ms to
    // show itself.
    QTest::qWait(300);
    QCOMPARE(board.Requests(), QStringList());
    QCOMPARE(sending.Waiting(), 0);
    QVERIFY(!std::filesystem::exists(sending.Path("data")));
  }

  void aGameIsJudgedAndLeavesTheOutboxAndThePlayerIsMadeOnce() {
    FakeBoard board;
    Sending sending(board.Address());
    sending.sender.GameEnded(Game(350));
    QVERIFY(sending.Judged());
    const SentGame& last = sending.sender.LastGame();
    QCOMPARE(last.answer.status, SubmissionAnswer::Status::Accepted);
    QCOMPARE(last.answer.score, 350);
    QCOMPARE(last.answer.rank_all_time, 1);
    QCOMPARE(sending.Waiting(), 0);

    sending.sender.GameEnded(Game(20));
    // Waits for the score, because the state may still be Judged from the first game.
    QVERIFY(sending.WaitFor([&] { return sending.sender.LastGame().answer.score == 20; }));
    // Two games but one player: the second game went out under the id and token kept from the
    // first.
    QCOMPARE(board.Count("POST /api/v1/players"), 1);
    QCOMPARE(board.Count("POST /api/v1/submissions"), 2);

    struct stat info {};
    const auto file = sending.Path("data") / zumbra::app::kBoardPlayerFile;
    QCOMPARE(::stat(file.c_str(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0600u);
    const auto players = zumbra::app::LoadBoardPlayers(sending.Path("data"));
    QCOMPARE(players.at(board.Address()).id, 1);
    QCOMPARE(players.at(board.Address()).name, std::string("Tester"));
  }

  void aGameEndedWhileOthersAreOnTheirWayGoesInTheSameRound() {
    FakeBoard board;
    Sending sending(board.Address());
    sending.sender.GameEnded(Game(110));
    sending.sender.GameEnded(Game(120));  // the first is still on its way
    // An empty outbox shows that both games were judged; no call to SendWaiting was needed for the
    // second.
    QVERIFY(sending.WaitFor([&] { return sending.Waiting() == 0; }));
    QCOMPARE(sending.sender.LastGame().answer.score, 120);
    QCOMPARE(board.Count("POST /api/v1/submissions"), 2);
  }

  void aPlainBoardAskedOverTlsIsToldToBeWrittenWithHttp() {
    FakeBoard board;
    // The port is a plain HTTP board's, so the TLS handshake cannot succeed and the game must stay
    // in the outbox.
    Sending sending("https://127.0.0.1:" + std::to_string(board.Port()));
    sending.sender.GameEnded(Game(30));
    QVERIFY(sending.WaitFor([&] { return !sending.sender.Busy(); }));
    QCOMPARE(sending.Waiting(), 1);
    const QString problem = sending.sender.LastGame().problem;
    // Only the end is compared, as the advice follows a description of the failure.
    QVERIFY2(problem.endsWith("a board that serves plain HTTP needs http:// before its address"),
             qPrintable(problem));
  }

  void gamesPlayedWhileTheBoardIsDownArriveOnceEachWhenItIsBack() {
    int port = 0;
    {
      // This board lives just long enough to yield a port number that was free; PortHold then
      // takes the port while the board counts as down.
      FakeBoard first;
      port = first.Port();
    }
    PortHold down(port);
    QVERIFY(down.Held());
    Sending sending("http://127.0.0.1:" + std::to_string(port));
    for (int score : {30, 40, 50}) sending.sender.GameEnded(Game(score));
    QVERIFY(sending.WaitFor([&] { return !sending.sender.Busy(); }));
    QCOMPARE(sending.Waiting(), 3);
    QCOMPARE(sending.sender.LastGame().state, SentGame::State::Waiting);
    QVERIFY(sending.sender.LastGame().problem.startsWith("the board did not answer"));

    // The port has to be let go before the new board can listen on it, and the check below makes
    // sure that it got this very port, the one in the sender's address.
    down.Release();
    FakeBoard again("ok", port);
    QCOMPARE(again.Port(), port);
    sending.sender.SendWaiting();
    QVERIFY(sending.WaitFor([&] { return sending.Waiting() == 0; }));
    // Exactly 3, one for each game: the failed attempts before must not lead to a second copy.
    QCOMPARE(again.Count("POST /api/v1/submissions"), 3);
    QCOMPARE(sending.sender.LastGame().answer.score, 50);
  }

  // A board that takes the game and then goes quiet: the game goes again with the next one,
  // and the board answers it with its verdict.
  void aGameWhoseVerdictWentUnheardGoesAgainWithTheNext() {
    FakeBoard board("deaf");
    Sending sending(board.Address());
    sending.sender.GameEnded(Game(65));
    // Seeing Sent first proves that the board took the game, so the Waiting that follows comes
    // from the missing verdict and not from a failed sending.
    QVERIFY(sending.WaitFor(
        [&] { return sending.sender.LastGame().state == SentGame::State::Sent; }));
    QVERIFY(sending.WaitFor(
        [&] { return sending.sender.LastGame().state == SentGame::State::Waiting; }));
    QVERIFY2(sending.sender.LastGame().problem.startsWith("the board did not answer"),
             qPrintable(sending.sender.LastGame().problem));
    const std::vector<std::string> first = Outbox(sending.Path("outbox")).Waiting();
    QCOMPARE(first.size(), std::size_t{1});

    sending.sender.GameEnded(Game(75));
    // The three are the game of 65, the same game again, and the game of 75.
    QVERIFY(sending.WaitFor([&] { return board.Count("POST /api/v1/submissions") == 3; }));
    QVERIFY(sending.WaitFor([&] { return Outbox(sending.Path("outbox")).Waiting() != first; }));
    QCOMPARE(sending.Waiting(), 1);  // the newest, whose verdict is not heard either
  }

  // The game whose verdict the run before never heard is the one the player asks about.
  void aGameLeftByTheRunBeforeIsToldAsTheLastGame() {
    FakeBoard board;
    Sending sending(board.Address());
    // Put straight into the folder, past the sender, as files left by an earlier run would be. The
    // newer of the two, with 55, is the one to be told.
    Outbox(sending.Path("outbox")).Add(Game(45));
    Outbox(sending.Path("outbox")).Add(Game(55));
    sending.sender.SendWaiting();
    QVERIFY(sending.WaitFor([&] { return sending.Waiting() == 0; }));
    QCOMPARE(sending.sender.LastGame().state, SentGame::State::Judged);
    QCOMPARE(sending.sender.LastGame().answer.score, 55);
  }

  void aBoardThatCannotTakeTheGameNowLeavesItWaiting_data() {
    QTest::addColumn<QString>("mood");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("problem");
    // Whether the player is known decides which request meets the trouble: an unknown one must
    // first be made, a known one goes straight to the replay. Each mood is therefore tried at
    // both.
    for (const bool known : {false, true}) {
      const char* who = known ? "the replay" : "the player";
      QTest::addRow("500 to %s", who)
          << "error" << known << "the board answered 500: the board broke";
      QTest::addRow("429 to %s", who) << "busy" << known << "the board answered 429: too many";
      QTest::addRow("garbage to %s", who) << "garbage" << known << "the board did not answer";
    }
    // What stands in front of a board, or a page where none is, refuses in no words of the
    // board's: that is no judgment of the game.
    for (const char* status : {"400", "404", "405", "408", "413"}) {
      QTest::addRow("%s of a proxy to the replay", status)
          << QString("front-%1").arg(status) << true
          << QString("the board answered %1").arg(status);
    }
  }
  void aBoardThatCannotTakeTheGameNowLeavesItWaiting() {
    QFETCH(QString, mood);
    QFETCH(bool, known);
    QFETCH(QString, problem);
    FakeBoard board(mood);
    Sending sending(board.Address());
    if (known) sending.KnownTo(board.Address());
    sending.sender.GameEnded(Game(60));
    // No verdict will come, so the test waits for the sender to give up its round rather than for
    // Judged.
    QVERIFY(sending.WaitFor([&] { return !sending.sender.Busy(); }));
    QCOMPARE(sending.Waiting(), 1);
    QCOMPARE(sending.sender.LastGame().state, SentGame::State::Waiting);
    QVERIFY2(sending.sender.LastGame().problem.startsWith(problem),
             qPrintable(sending.sender.LastGame().problem));
    // Qt itself may send a request again on a connection the board closed on garbage.
    const int submitted = board.Count("POST /api/v1/submissions");
    // For an unknown player the trouble already stopped the making of the player, so no replay may
    // have been sent.
    QVERIFY2(known ? submitted >= 1 : submitted == 0, qPrintable(QString::number(submitted)));
  }

  void aBoardThatNoLongerKnowsThePlayerMakesANewOne() {
    FakeBoard board;
    Sending sending(board.Address());
    sending.KnownTo(board.Address());  // a token the board never gave
    sending.sender.GameEnded(Game(130));
    QVERIFY(sending.WaitFor([&] { return !sending.sender.Busy(); }));
    // The refused token ends the first round with the game still kept. The next round makes a new
    // player and sends the game under it, which is why SendWaiting is called once more.
    QCOMPARE(sending.Waiting(), 1);
    sending.sender.SendWaiting();
    QVERIFY(sending.Judged());
    QCOMPARE(sending.sender.LastGame().answer.score, 130);
    QCOMPARE(board.Count("POST /api/v1/players"), 1);
  }

  void aRefusedGameLeavesWithTheBoardsReasonAsText() {
    FakeBoard board("refuse");
    Sending sending(board.Address());
    sending.sender.GameEnded(Game(70));
    QVERIFY(sending.Judged());
    QCOMPARE(sending.sender.LastGame().answer.status, SubmissionAnswer::Status::Rejected);
    // The markup must come through unchanged, as plain characters of the reason.
    QCOMPARE(sending.sender.LastGame().answer.reason, QString("<b>not</b> a replay"));
    QCOMPARE(sending.Waiting(), 0);
  }

  void aNewNameIsGivenToTheBoardBeforeTheNextGame() {
    FakeBoard board;
    Sending sending(board.Address());
    sending.sender.GameEnded(Game(80));
    QVERIFY(sending.Judged());
    // Same address, new name: the player keeps the id 1 and is renamed with a PUT, and the player
    // file must carry the new name too.
    sending.sender.SetChoice(BoardChoice{board.Address(), "Renamed", true});
    sending.sender.GameEnded(Game(90));
    QVERIFY(sending.WaitFor([&] { return sending.sender.LastGame().answer.score == 90; }));
    QCOMPARE(board.Count("PUT /api/v1/players/1"), 1);
    QCOMPARE(zumbra::app::LoadBoardPlayers(sending.Path("data")).at(board.Address()).name,
             std::string("Renamed"));
  }

  void theEndWaitsForASlowBoardNoLongerThanItsLimit() {
    FakeBoard board("slow");
    Sending sending(board.Address());
    sending.sender.GameEnded(Game(100));
    QElapsedTimer clock;
    clock.start();
    sending.sender.FinishWithin(std::chrono::milliseconds(2000));
    // Generous: the limit is 2 s; a wait for the board's 10 s would be far beyond this.
    QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
    // Running out of time loses nothing: the game is still in the outbox for a later sending.
    QCOMPARE(sending.Waiting(), 1);
  }
};

// Runs on QCoreApplication, so the tests need no display but still have the event loop that the
// network calls depend on.
QTEST_GUILESS_MAIN(BoardSenderTest)
#include "board_sender_test.moc"
