// The line under the score board tells the player in one sentence what became of the last game
// sent: waiting and why, being checked, accepted with where it stands, or rejected and why.

#include <gtest/gtest.h>

#include "desktop/board/board_sender.h"
#include "desktop/dialogs/score_board_dialog.h"

namespace zumbra::app {
namespace {

// Each row pairs a SentGame with the whole sentence LastGameText must give for it, so a changed
// word or full stop fails the test. This helper builds the games the board has answered, with the
// score fixed at 340, so those rows differ only in status, ranks and reason. Rows for the other
// states are written out in the table, where the third member carries the reason a game is still
// waiting.
SentGame Judged(SubmissionAnswer::Status status, int all_time, int week, int daily,
                const char* reason = "") {
  SentGame game{SentGame::State::Judged, {}, {}};
  game.answer.status = status;
  game.answer.score = 340;
  game.answer.rank_all_time = all_time;
  game.answer.rank_week = week;
  game.answer.rank_daily = daily;
  game.answer.reason = reason;
  return game;
}

TEST(LastGameText, SaysWhatBecameOfTheGameInOneSentence) {
  using Status = SubmissionAnswer::Status;
  // Ranks of 3, 1 and 2 must read #3, #1 and #2, while three zeros must give no rank at all. A
  // reason without a full stop gains one; "Not a replay." must not end in two.
  const struct {
    const char* what;
    SentGame game;
    const char* text;
  } cases[] = {
      {"nothing sent", {}, "No game sent since the program started."},
      {"waiting for a reason",
       {SentGame::State::Waiting, {}, "the board answered 503"},
       "Last game: waiting to be sent (the board answered 503)."},
      {"being checked", {SentGame::State::Sent, {}, {}}, "Last game: sent; the board is checking it."},
      {"on every board",
       Judged(Status::Accepted, 3, 1, 2),
       "Last game: accepted with 340 points (all time #3, this week #1, daily swarm #2)."},
      {"beaten by the player's own better game",
       Judged(Status::Accepted, 0, 0, 0),
       "Last game: accepted with 340 points (your better game stays on the boards)."},
      {"rejected",
       Judged(Status::Rejected, 0, 0, 0, "the world differs from the recording at tick 812"),
       "Last game: rejected: the world differs from the recording at tick 812."},
      {"rejected in a sentence of its own",
       Judged(Status::Rejected, 0, 0, 0, "Not a replay."),
       "Last game: rejected: Not a replay."},
  };
  for (const auto& c : cases) {
    // EXPECT rather than ASSERT, so one wrong sentence does not hide the rows after it.
    EXPECT_EQ(LastGameText(c.game).toStdString(), c.text) << c.what;
  }
}

}  // namespace
}  // namespace zumbra::app
