// The page's interface must run the same game as the window: host calls queued in the order
// the window would make them, the same table rules, files refused with their reason and
// nothing changed, and the frame's pixels as the canvas wants them.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "scores/high_score_list.h"
#include "web/api/page_session.h"
#include "work_dir.h"

extern "C" {
// These declarations repeat the interface by hand, and C linkage carries no parameter types: a
// signature changed on one side alone would still link and then pass its arguments wrongly.
void zb_start(std::uint32_t, std::uint32_t);
void zb_new_game();
void zb_tick();
int zb_game_running();
// Untyped for C's sake; the tests read it as an array of QueuedCall holding zb_call_count()
// entries.
const void* zb_calls();
int zb_call_count();
void zb_clear_calls();
const char* zb_error_text();
// Text goes in with its length, so a file may hold any byte; 1 means taken, 0 refused with the
// reason in zb_refusal_text().
int zb_watch(const char*, int);
int zb_watching();
int zb_scores_import(const char*, int);
int zb_scores_prepare(int);
const char* zb_scores_label(int);
int zb_app_message(int, int);
int zb_timer_enabled();
void zb_close();
const char* zb_refusal_text();
int zb_last_replay_length();
const char* zb_last_replay();
// The four numbers are two 64-bit words, the high half of each first: 0x01234567 and 0x89abcdef
// make 0123456789abcdef.
void zb_new_daily_game(const char*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t);
int zb_daily_game();
}

namespace zumbra::web {
namespace {

using scores::testing::ReadBytes;
using scores::testing::ScopedWorkDir;
using scores::testing::WriteBytes;

// A table whose scores are 500, 400, 300, 200, 100, 50 under the names A to F.
const std::string kTable =
    "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n500\r\n400\r\n300\r\n200\r\n100\r\n50\r\n\r\n";

// Keeps just the kind of each call, so that a whole sequence compares with one ==; the calls'
// arguments are lost here.
std::vector<HostCall> CallsOf(const WebHost& host) {
  std::vector<HostCall> calls;
  for (const QueuedCall& c : host.Calls()) calls.push_back(c.call);
  return calls;
}

// Plays a game with no input to its end, keeping the calls of the last tick only.
void PlayIdleToGameOver(PageSession& session) {
  session.Activate();
  session.game.NewGame();
  // The bound turns a game that never ends into a failure below instead of a hang. Clearing before
  // the tick, not after it, is what leaves the last tick's calls in the queue.
  for (int t = 0; t < 100000 && session.game.world.GameRunning; ++t) {
    session.host.ClearCalls();
    session.game.Timer1Timer();
  }
  // ASSERT needs a function returning void and leaves only this helper; the calling test goes on
  // after a failure here.
  ASSERT_FALSE(session.game.world.GameRunning);
}

TEST(PageHost, GameOverQueuesTheWindowsStepsInOrder) {
  ScopedWorkDir dir;
  PageSession session(3);
  PlayIdleToGameOver(session);
  const std::vector<HostCall> expected = {HostCall::SetTimerEnabled,     HostCall::ReleaseCursor,
                                          HostCall::ReleaseCapture,      HostCall::StopEffectSounds,
                                          HostCall::ShowGameOverMessage, HostCall::StopMusic,
                                          HostCall::CheckHighScore,      HostCall::FocusNewGame};
  std::vector<HostCall> calls = CallsOf(session.host);
  // Guards the erase below: with fewer than the eight expected calls, end() minus eight would
  // point before the beginning.
  ASSERT_GE(calls.size(), expected.size());
  // Only the tail is compared, since the last tick may queue other calls before the game is over.
  calls.erase(calls.begin(), calls.end() - static_cast<long>(expected.size()));
  EXPECT_EQ(calls, expected);
  EXPECT_STREQ(session.host.MessageText(),
               ("Game Over !\r\n\r\nNo more Insecticide.\r\n\r\nScore = " +
                std::to_string(session.game.world.Score))
                   .c_str());
  EXPECT_FALSE(session.host.TimerEnabled());
}

TEST(PageHost, ABadScoreLineEndsTheGameOverWithItsErrorReport) {
  ScopedWorkDir dir;
  // The third score is "x", so the table fails to read when the game over comes to check the
  // score.
  WriteBytes("zuhigh.dat", "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n500\r\n400\r\nx\r\n200\r\n100\r\n50\r\n");
  zb_start(0, 3);
  zb_new_game();
  for (int t = 0; t < 100000 && zb_game_running() != 0; ++t) {
    zb_clear_calls();
    zb_tick();
  }
  // Fetched after the loop, with no clearing since the last tick, so the array ends with the calls
  // of the game over.
  const auto* calls = static_cast<const QueuedCall*>(zb_calls());
  const int count = zb_call_count();
  // Two entries must exist before count - 2 is used as an index.
  ASSERT_GE(count, 2);
  // The ordinary ending has CheckHighScore and FocusNewGame after StopMusic; here the error report
  // stands in their place and is the last call.
  EXPECT_EQ(calls[count - 2].call, HostCall::StopMusic);
  EXPECT_EQ(calls[count - 1].call, HostCall::ShowError);  // and no FocusNewGame after it
  EXPECT_STREQ(zb_error_text(), "'x' is not a valid integer value.");
}

struct PlacementCase {
  const char* name;
  std::int32_t score;
  int line;  // -1: no place
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class PagePlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PagePlacement, PlacesAsTheDialogDoes) {
  ScopedWorkDir dir;
  WriteBytes("zuhigh.dat", kTable);
  PageHighScores table;
  const PlacementCase c = GetParam();
  EXPECT_EQ(table.Qualifies(c.score), c.line >= 0);
  // Prepare takes a pointer because a showing may have no score to place; it answers with the new
  // score's line, or -1 when the score earns none.
  EXPECT_EQ(table.Prepare(&c.score), c.line);
  if (c.line >= 0) {
    EXPECT_EQ(table.Label(c.line), std::to_string(c.score));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PagePlacement,
    ::testing::Values(PlacementCase{"equal_to_the_lowest_places_nowhere", 50, -1},
                      PlacementCase{"just_above_the_lowest_is_rank_6", 51, 11},
                      PlacementCase{"above_all_is_rank_1", 1000, 6},
                      PlacementCase{"equal_to_rank_3_comes_after_it", 300, 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageTable, OkWritesTheTypedNameIntoTheNewRowOnly) {
  ScopedWorkDir dir;
  WriteBytes("zuhigh.dat", kTable);
  PageHighScores table;
  const std::int32_t score = 450;
  ASSERT_EQ(table.Prepare(&score), 7);
  // The typed text ends in a line break, whose two characters come out as two blanks. Kept as they
  // are, they would add lines to a file that is read by line position.
  table.Ok(true, "Zed\r\n");
  EXPECT_EQ(ReadBytes("zuhigh.dat"),
            "A\r\nZed  \r\nB\r\nC\r\nD\r\nE\r\n500\r\n450\r\n400\r\n300\r\n200\r\n100\r\n\r\n");
  // A showing from the menu places nothing, so OK leaves every name as it was.
  table.Prepare(nullptr);
  table.Ok(false, "ignored");
  // Ten bytes are the first two rows: three for "A" and its break, five for "Zed" with its blanks,
  // two for the second break. The row placed earlier is the one a stray name would overwrite.
  EXPECT_EQ(ReadBytes("zuhigh.dat").substr(0, 10), "A\r\nZed  \r\n");
}

TEST(PageTable, ClearThenOkStoresBlankNamesAndZeroScores) {
  ScopedWorkDir dir;
  PageHighScores table;
  table.Prepare(nullptr);
  table.Clear();
  table.Ok(false, "");
  // A cleared name is stored as one blank, not as an empty line.
  EXPECT_EQ(ReadBytes("zuhigh.dat"),
            " \r\n \r\n \r\n \r\n \r\n \r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\r\n");
}

struct ImportCase {
  const char* what;
  std::string bytes;
  const char* error;  // nullptr: taken
};
void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.what; }

class PageImport : public ::testing::TestWithParam<ImportCase> {};

TEST_P(PageImport, TakesOnlyATableThatReads) {
  ScopedWorkDir dir;
  WriteBytes("zuhigh.dat", kTable);
  PageHighScores table;
  const ImportCase& c = GetParam();
  if (c.error == nullptr) {
    table.Import(c.bytes);
    // An accepted table is stored byte for byte, so LF breaks are not turned into CR LF.
    EXPECT_EQ(ReadBytes("zuhigh.dat"), c.bytes);
  } else {
    try {
      table.Import(c.bytes);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    // Compared with the whole old table, so a refused import that had already written part of its
    // text would show.
    EXPECT_EQ(ReadBytes("zuhigh.dat"), kTable);
  }
  // Nothing else may be left in the folder either, whether the import was taken or refused.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"zuhigh.dat"});
}

INSTANTIATE_TEST_SUITE_P(
    Files, PageImport,
    ::testing::Values(
        ImportCase{"a table with LF breaks", "N\nN\nN\nN\nN\nN\n9\n8\n7\n6\n5\n4\n", nullptr},
        ImportCase{"a score that is no number", "N\nN\nN\nN\nN\nN\n9\n8\nseven\n6\n5\n4\n",
                   "line 9: 'seven' is not a valid integer value"},
        ImportCase{"an empty score line", "N\nN\nN\nN\nN\nN\n9\n8\n7\n6\n\n4\n",
                   "line 11: '' is not a valid integer value"},
        ImportCase{"too few lines", "N\nN\n",
                   "line 7: the file ends before it, and a table has 12 lines"},
        ImportCase{"too big", std::string(32759, 'a'), "Text greater than 32K"}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in a test name, so the rest become
      // underscores; two descriptions must not become equal by this.
      std::string name = info.param.what;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// A file handed to the C interface: taken, or refused with the reader's reason kept for the
// page's box, and then nothing queued and the table and the game as they were.
struct HandInCase {
  const char* what;
  // One signature shared by zb_watch and zb_scores_import, so both kinds of file go through the
  // same checks.
  int (*hand_in)(const char*, int);
  std::string bytes;
  const char* reason;  // how the kept reason starts; nullptr: taken
};

void PrintTo(const HandInCase& c, std::ostream* os) { *os << c.what; }

class PageHandIn : public ::testing::TestWithParam<HandInCase> {};

TEST_P(PageHandIn, RefusesWithTheReadersReasonAndChangesNothing) {
  ScopedWorkDir dir;
  WriteBytes("zuhigh.dat", kTable);
  zb_start(0, 9);
  // Drops whatever starting queued, so that the count of 0 below speaks of the refusal alone.
  zb_clear_calls();
  const HandInCase& c = GetParam();
  const int taken = c.hand_in(c.bytes.data(), static_cast<int>(c.bytes.size()));
  const std::string reason = zb_refusal_text();
  if (c.reason == nullptr) {
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(reason, "");
    // A file that is taken may well start a watched game or replace the table, so the checks for
    // no change are for refusals only.
    return;
  }
  EXPECT_EQ(taken, 0);
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix.
  EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
  // The interface ends the reason with a full stop; the error that Import throws in the test above
  // has none.
  EXPECT_EQ(reason.back(), '.');
  EXPECT_EQ(zb_call_count(), 0);
  EXPECT_EQ(zb_watching(), 0);
  EXPECT_EQ(ReadBytes("zuhigh.dat"), kTable);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PageHandIn,
    ::testing::Values(
        HandInCase{"a damaged replay", zb_watch,
                   "zumbra-replay 1\nplayfield 569 385\nnonsense here\n", "line 3: "},
        HandInCase{"an empty replay", zb_watch, "", "line 1: "},
        HandInCase{"a replay of one long line", zb_watch, std::string(1 << 20, 'x'), "line 1: "},
        HandInCase{"the window's replay", zb_watch,
                   ReadBytes(ZUMBRA_WINDOW_REPLAY), nullptr},
        HandInCase{"a table with a bad score", zb_scores_import,
                   "N\nN\nN\nN\nN\nN\n9\n8\nseven\n6\n5\n4\n",
                   "line 9: 'seven' is not a valid integer value."},
        HandInCase{"a table too big", zb_scores_import, std::string(32759, 'a'), "Text greater"},
        HandInCase{"a table", zb_scores_import, kTable, nullptr}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// The page hears of each game the player played once, as it ends and with its replay ready
// for the score board, whatever ends it; a watched game is never one.
int TimesTold() {
  const auto* calls = static_cast<const QueuedCall*>(zb_calls());
  int told = 0;
  // Each matching call adds 1, as true counts for one.
  for (int i = 0; i < zb_call_count(); ++i) told += calls[i].call == HostCall::GameRecorded;
  // Emptying the queue makes each telling count once: a second call straight afterwards returns 0.
  zb_clear_calls();
  return told;
}

int TickUntilOver() {
  int told = 0;
  for (int t = 0; t < 100000 && zb_game_running() != 0; ++t) {
    zb_tick();
    // Counted after every tick, the last one included, because the loop looks at the running flag
    // only after the count is taken.
    told += TimesTold();
  }
  return told;
}

struct EndingCase {
  const char* what;
  // A plain function pointer, so the lambdas below can capture nothing and whatever they use must
  // live at namespace scope.
  int (*end)();  // ends the game started, returning how often the page was told
  int told;
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.what; }

class PageGameRecorded : public ::testing::TestWithParam<EndingCase> {};

TEST_P(PageGameRecorded, TellsThePageOnceForEachGameThePlayerPlayed) {
  ScopedWorkDir dir;
  zb_start(0, 4);
  zb_new_game();
  for (int t = 0; t < 20; ++t) zb_tick();
  // Also empties the queue, so the ending's count starts from nothing.
  EXPECT_EQ(TimesTold(), 0) << "told before the game ended";
  EXPECT_EQ(zb_last_replay_length(), 0);
  // end() plays the game on, so it may run only once; EXPECT_EQ evaluates each argument a single
  // time.
  EXPECT_EQ(GetParam().end(), GetParam().told);
  EXPECT_GT(zb_last_replay_length(), 0);
}

const std::string kWindowReplay = ReadBytes(ZUMBRA_WINDOW_REPLAY);

INSTANTIATE_TEST_SUITE_P(
    Endings, PageGameRecorded,
    ::testing::Values(
        EndingCase{"game_over", [] { return TickUntilOver(); }, 1},
        EndingCase{"new_game",
                   [] {
                     // Called over a running game, this ends that game first, and its one telling
                     // is what gets counted.
                     zb_new_game();
                     return TimesTold();
                   },
                   1},
        EndingCase{"exit",
                   [] {
                     zb_close();
                     return TimesTold();
                   },
                   1},
        EndingCase{"watching_a_replay_then_to_its_end",
                   [] {
                     zb_watch(kWindowReplay.data(), static_cast<int>(kWindowReplay.size()));
                     // Taken before the loop, this catches the player's own game, cut off by the
                     // watching. The ticks of the watched game must add nothing, which keeps the
                     // total at 1.
                     int told = TimesTold();
                     for (int t = 0; t < 100000 && zb_watching() != 0; ++t) {
                       zb_tick();
                       told += TimesTold();
                     }
                     return told;
                   },
                   1}),
    [](const auto& info) { return std::string(info.param.what); });

// A daily game from the page starts from the board's words, each carried whole through its two
// halves, and is recorded as that day's; a day that is no date starts nothing and is told.
TEST(PageDaily, StartsFromTheBoardsWordsAndIsRecordedAsThatDays) {
  ScopedWorkDir dir;
  zb_start(0, 6);
  zb_new_daily_game("2026-12-24", 0x01234567u, 0x89abcdefu, 0xfedcba98u, 0x76543211u);
  EXPECT_EQ(zb_daily_game(), 1);
  EXPECT_EQ(zb_game_running(), 1);
  // Ends the daily game, so that its replay is the last one when it is read below.
  zb_new_game();
  EXPECT_EQ(zb_daily_game(), 0) << "New Game is a game of the player's own";
  const std::string text(zb_last_replay(), static_cast<std::size_t>(zb_last_replay_length()));
  // The leading line break ties "daily" to the start of a line, and the two lines must follow each
  // other directly.
  EXPECT_NE(text.find("\ndaily 2026-12-24\nbefore-random 0123456789abcdef fedcba9876543211\n"),
            std::string::npos)
      << text.substr(0, 200);
}

TEST(PageDaily, ADayThatIsNoDateStartsNothing) {
  ScopedWorkDir dir;
  // "2026-02-30" has the shape of a date and a real month, so only a check against the calendar
  // refuses it.
  for (const char* day : {"2026-13-01", "2026-02-30", "yesterday", ""}) {
    // A fresh start for every day, so that nothing left by the day before can decide the result.
    zb_start(0, 6);
    zb_clear_calls();
    zb_new_daily_game(day, 1, 2, 3, 5);
    EXPECT_EQ(zb_game_running(), 0) << day;
    EXPECT_EQ(zb_daily_game(), 0) << day;
    // Must hold before entry 0 is read; a failure ends the test for the remaining days too.
    ASSERT_EQ(zb_call_count(), 1) << day;
    EXPECT_EQ(static_cast<const QueuedCall*>(zb_calls())[0].call, HostCall::ShowError);
    EXPECT_EQ(std::string(zb_error_text()),
              std::string("The board's daily swarm is of no day: \"") + day + "\".");
  }
}

// Exit ends the game's clock for good: no key afterwards turns it back on.
TEST(PageExit, StopsTheTimerAsTheWindowDoes) {
  ScopedWorkDir dir;
  zb_start(0, 9);
  zb_new_game();
  zb_tick();
  // The clock has to be running here, or finding it stopped after the exit would prove nothing.
  ASSERT_EQ(zb_timer_enabled(), 1);
  zb_close();
  EXPECT_EQ(zb_timer_enabled(), 0);
  for (const int key : {32, 37, 39}) zb_app_message(game::WM_KEYDOWN, key);
  EXPECT_EQ(zb_timer_enabled(), 0);
}

// Names reach the page as valid UTF-8 whatever the table holds: an 8-bit name keeps its
// letters and shows U+FFFD for each byte that is no UTF-8, never reading past its end.
struct Utf8Case {
  const char* what;
  std::string bytes;
  std::string shown;
};
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.what; }

class PageNames : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(PageNames, ShowEachByteThatIsNotUtf8AsAReplacement) {
  // One replacement stands for each bad byte, not for each broken sequence: the two bytes E2 82
  // show as two marks.
  EXPECT_EQ(ShownAsUtf8(GetParam().bytes), GetParam().shown);
}

// U+FFFD itself in UTF-8, three bytes long.
const std::string kFffd = "\xEF\xBF\xBD";
// The last three cases are well formed in their bits but forbidden: C0 AF would be "/" in two
// bytes, ED A0 80 the surrogate U+D800, and F4 90 80 80 U+110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(
    Bytes, PageNames,
    ::testing::Values(
        Utf8Case{"ascii", "Queen", "Queen"},
        Utf8Case{"utf8 kept", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\x9D",
                 "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\x9D"},
        Utf8Case{"latin1 at the end", "caf\xE9", "caf" + kFffd},
        Utf8Case{"latin1 inside", "ol\xE9 \xE0 vous", "ol" + kFffd + " " + kFffd + " vous"},
        Utf8Case{"two 8 bit bytes", "\xE9\xE8", kFffd + kFffd},
        Utf8Case{"a cut sequence", "\xE2\x82", kFffd + kFffd},
        Utf8Case{"overlong", "\xC0\xAF", kFffd + kFffd},
        Utf8Case{"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        Utf8Case{"past U 10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST(PageNames, ALabelFromAnOldTableReachesThePageDecoded) {
  ScopedWorkDir dir;
  WriteBytes("zuhigh.dat", "caf\xE9\r\nB\r\nC\r\nD\r\nE\r\nF\r\n6\r\n5\r\n4\r\n3\r\n2\r\n1\r\n");
  zb_start(0, 9);
  // The labels are read after this call; label 0 is the name in the first row.
  zb_scores_prepare(0);
  EXPECT_EQ(std::string(zb_scores_label(0)), "caf" + kFffd);
}

TEST(PageFrame, PixelsReachTheCanvasAsRgbaBytes) {
  PageSession session(1);
  session.Activate();
  // Brings the playfield's pixels into the buffer that Rgba() returns, so it has to come before
  // the comparison.
  session.CopyChangedPixels();
  int lit = 0;
  for (int y = 0; y < kPlayfieldHeight; ++y) {
    for (int x = 0; x < kPlayfieldWidth; ++x) {
      const gfx::Pixel p = session.imgSpace.PixelAt(x, y);
      // Rows follow each other without padding, four bytes to a pixel.
      const std::uint8_t* rgba = session.Rgba() + (y * kPlayfieldWidth + x) * 4;
      // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0xFF8000
      // becomes the bytes FF 80 00 FF. ASSERT stops at the first wrong pixel instead of reporting
      // thousands.
      ASSERT_EQ(rgba[0], (p >> 16) & 0xFF);
      ASSERT_EQ(rgba[1], (p >> 8) & 0xFF);
      ASSERT_EQ(rgba[2], p & 0xFF);
      // Alpha is full whatever the pixel's top byte holds.
      ASSERT_EQ(rgba[3], 0xFF);
      // The mask leaves out the top byte, so a black pixel does not count as lit because of it.
      lit += (p & 0xFFFFFF) != 0;
    }
  }
  EXPECT_GT(lit, 0);  // the can stands on the black field
}

}  // namespace
}  // namespace zumbra::web
