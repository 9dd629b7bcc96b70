// The judge accepts a game recorded by the game's own driver with the score the rules give it,
// and refuses, in its own words, every start that is no real New Game and every play that
// went another way than its recording.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game/replay.h"
#include "gfx/bitmap_resource.h"
#include "recorded_game.h"
#include "replay_run.h"
#include "verify/verify.h"

namespace zumbra::verify {
namespace {

constexpr game::RandomState kDayState{0x0123456789abcdefu, 0xfedcba9876543211u};
const DailySwarm kToday{"2026-12-24", kDayState};

// How the recorded game was played: which game of the program it is, on which field, and
// whether it is a daily swarm (always from the day's state above).
using Recording = sim::ScriptedGame;

std::string Record(Recording how) {
  how.daily_random = kDayState;
  const sim::KeptReplay kept = sim::RecordScripted(how);
  EXPECT_EQ(kept.count, 1);
  return sim::ReplayText(kept.replay);
}

using Lines = std::vector<std::string>;

// Replaces the line starting with `prefix` by `line` (or, when `line` is empty, drops it).
void Set(Lines& lines, const std::string& prefix, const std::string& line) {
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (it->rfind(prefix, 0) != 0) continue;
    if (line.empty()) {
      lines.erase(it);
    } else {
      *it = line;
    }
    return;
  }
  ADD_FAILURE() << "no line starts with " << prefix;
}

// New Game spawns every bee of kind 0; this one starts as the highest kind.
std::string FirstBeeOfKind5() {
  std::string line = "world BeeKind 5";
  for (int i = 1; i < game::kBeeSlots; ++i) line += " 0";
  return line;
}

struct Case {
  const char* name;
  Recording how;
  std::function<void(Lines&)> forge;  // null: the file as recorded
  std::vector<DailySwarm> open;  // the daily swarms the board takes
  const char* reason;  // null: accepted
};

const Case kCases[] = {
    {"a_recorded_game", {}, nullptr, {}, nullptr},
    {"a_second_game_of_the_program", {.second_game = true}, nullptr, {}, nullptr},
    {"todays_daily_swarm", {.daily = "2026-12-24"}, nullptr, {kToday}, nullptr},
    {"one_input_changed",
     {},
     [](Lines& l) { Set(l, "200 move ", "200 move 1"); },
     {},
     "the world differs from the recording at tick 200"},
    {"a_changed_end",
     {},
     [](Lines& l) { l.back() = "end 400 999999 0000000000000000"; },
     {},
     "the world differs from the recording at tick 400"},
    {"a_score_at_start",
     {},
     [](Lines& l) { Set(l, "world Score ", "world Score 50"); },
     {},
     "the start is not a New Game: Score is 50"},
    {"a_bee_placed_by_hand",
     {},
     [](Lines& l) { Set(l, "world BeeKind ", FirstBeeOfKind5()); },
     {},
     "the start is not a New Game: BeeKind[0] is 5"},
    {"a_forged_generator",
     {},
     [](Lines& l) { Set(l, "random ", "random 0000000000000001 0000000000000017"); },
     {},
     "the start is not a New Game: random is 0000000000000001 0000000000000017"},
    {"a_changed_score_table",
     {},
     [](Lines& l) {
       Set(l, "carry BeeScoreTable", "carry BeeScoreTable 10 20 40 80 160 3200");
       Set(l, "world BeeScoreTable", "world BeeScoreTable 10 20 40 80 160 3200");
     },
     {},
     "line 5: BeeScoreTable[5]: 3200 is not the rules' 320"},
    {"a_score_table_changed_after_new_game",
     {},
     [](Lines& l) { Set(l, "world BeeScoreTable", "world BeeScoreTable 10 20 40 80 160 3200"); },
     {},
     "the start is not a New Game: BeeScoreTable[5] is 3200"},
    {"an_out_of_range_cool_down",
     {},
     [](Lines& l) {
       Set(l, "carry StingerCooldown", "carry StingerCooldown 6");
       Set(l, "world StingerCooldown", "world StingerCooldown 6");
     },
     {},
     "line 4: StingerCooldown: 6 is outside 0..5"},
    {"a_cool_down_new_game_would_keep",
     {},
     [](Lines& l) { Set(l, "carry StingerCooldown", "carry StingerCooldown 3"); },
     {},
     "the start is not a New Game: StingerCooldown is 0"},
    {"another_playfield_size",
     {.width = 600, .height = 400},
     nullptr,
     {},
     "not the standard 569 x 385 playfield"},
    {"version_1",
     {},
     [](Lines& l) {
       l[0] = "zumbra-replay 1";
       l.erase(l.begin() + 2, l.begin() + 8);
     },
     {},
     "version 1 replays lack their start; record the game again"},
    {"too_long",
     {},
     [](Lines& l) { l.back() = "end 1000001 0 0000000000000000"; },
     {},
     "longer than 1,000,000 ticks"},
    {"too_large",
     {},
     [](Lines& l) { l.insert(l.end() - 1, 20000, "# " + std::string(60, 'x')); },
     {},
     "larger than 1 MiB"},
    {"a_damaged_line",
     {},
     [](Lines& l) { Set(l, "100 check", "100 check zz"); },
     {},
     "hexadecimal"},
    {"a_daily_from_another_day", {.daily = "2026-12-23"}, nullptr, {kToday}, "not today's daily swarm"},
    {"a_daily_with_no_daily_known",
     {.daily = "2026-12-24"},
     nullptr,
     {},
     "not today's daily swarm"},
    {"a_daily_from_another_state",
     {.daily = "2026-12-24"},
     [](Lines& l) { Set(l, "before-random", "before-random 0123456789abcdee fedcba9876543211"); },
     {kToday},
     "not today's daily swarm"},
    {"a_daily_not_from_a_fresh_program",
     {.second_game = true, .daily = "2026-12-24"},
     nullptr,
     {kToday},
     "a daily game starts from a program just started"},
    {"yesterdays_swarm_still_open",
     {.daily = "2026-12-23"},
     nullptr,
     {kToday, {"2026-12-23", kDayState}},
     nullptr},
    {"yesterdays_swarm_closed",
     {.daily = "2026-12-23"},
     nullptr,
     {kToday, {"2026-12-23", kDayState, 1'000'000, true}},
     "the daily swarm of 2026-12-23 closed at 01:00 UTC"},
    {"a_daily_as_long_as_its_day",
     {.daily = "2026-12-24"},
     nullptr,
     {{"2026-12-24", kDayState, 400}},
     nullptr},
    {"a_daily_longer_than_its_day",
     {.daily = "2026-12-24"},
     nullptr,
     {{"2026-12-24", kDayState, 399}},
     "a daily game of 2026-12-24 holds 400 ticks, more than its day has had time for"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Judge : public ::testing::TestWithParam<Case> {};

TEST_P(Judge, GivesTheRulesVerdict) {
  const Case& c = GetParam();
  Lines lines = sim::SplitLines(Record(c.how));
  if (c.forge) c.forge(lines);
  const std::string text = sim::JoinLines(lines);
  const Verdict verdict =
      VerifySubmission(text, c.open);
  if (c.reason == nullptr) {
    ASSERT_TRUE(verdict.accepted) << verdict.reason;
    EXPECT_EQ(verdict.daily, c.how.daily);
    // The score is what the drawn game, watched the ordinary way, ends with.
    std::istringstream in(text);
    const sim::ReplayRun run = sim::PlayReplay(game::ReadReplay(in), gfx::EmbeddedResources());
    EXPECT_EQ(verdict.score, run.output["world"]["Score"]);
    EXPECT_GT(verdict.score, 0) << "the scripted player kills bees in 400 ticks";
    EXPECT_EQ(verdict.ticks, c.how.ticks);
  } else {
    EXPECT_FALSE(verdict.accepted);
    EXPECT_NE(verdict.reason.find(c.reason), std::string::npos) << verdict.reason;
  }
}

INSTANTIATE_TEST_SUITE_P(Submissions, Judge, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The version 2 replays kept with the tests, made by zumbra-sim --record: a game of its own,
// the second game of a program and a daily swarm, each accepted with its recorded end.
struct Golden {
  const char* file;
  bool daily;
};
const Golden kGoldens[] = {
    {"mouse_sweeps_v2.zrp", false}, {"second_game_v2.zrp", false}, {"daily_idle_v2.zrp", true}};

void PrintTo(const Golden& g, std::ostream* os) { *os << g.file; }

class GoldenReplay : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenReplay, IsAcceptedWithItsRecordedScore) {
  std::ifstream in(std::string(ZUMBRA_REPLAY_DIR) + "/" + GetParam().file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  std::istringstream replay_in(text);
  const game::Replay replay = game::ReadReplay(replay_in);
  const Verdict verdict = VerifySubmission(text, std::span(&kToday, 1));
  ASSERT_TRUE(verdict.accepted) << verdict.reason;
  EXPECT_EQ(verdict.score, replay.final_score);
  EXPECT_EQ(verdict.ticks, replay.final_tick);
  EXPECT_EQ(verdict.daily, GetParam().daily ? kToday.date : "");
}

INSTANTIATE_TEST_SUITE_P(Kept, GoldenReplay, ::testing::ValuesIn(kGoldens), [](const auto& info) {
  const std::string file = info.param.file;
  return file.substr(0, file.find('.'));
});

}  // namespace
}  // namespace zumbra::verify
