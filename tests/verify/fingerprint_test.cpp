// The judge's fingerprints are the worlds it computed itself: the honest recording's checks at
// every 100th tick and its end, and the same for every rewriting of the file that plays the
// same game, whatever it leaves out or adds.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game/replay.h"
#include "verify/verify.h"

namespace zumbra::verify {
namespace {

std::string Kept(const char* file) {
  std::ifstream in(std::string(ZUMBRA_REPLAY_DIR) + "/" + file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A daily game's swarm open, as the board has it on its day.
std::vector<DailySwarm> OpenFor(const game::Replay& replay) {
  if (replay.daily.empty()) return {};
  return {{replay.daily, replay.before_random}};
}

std::vector<Fingerprint> FingerprintsOf(const std::string& text, const game::Replay& replay) {
  const Verdict verdict = VerifySubmission(text, OpenFor(replay));
  EXPECT_TRUE(verdict.accepted) << verdict.reason;
  return verdict.fingerprints;
}

// Each line of the file through `change`, joined again with `end` after each.
template <typename Change>
std::string Rewritten(const std::string& text, Change change, const char* end = "\n") {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (const std::string kept = change(line); !kept.empty()) out += kept + end;
  }
  return out;
}

class Fingerprints : public ::testing::TestWithParam<const char*> {};

TEST_P(Fingerprints, AreTheHonestChecksAndTheEnd) {
  const std::string text = Kept(GetParam());
  std::istringstream in(text);
  const game::Replay replay = game::ReadReplay(in);
  std::vector<Fingerprint> expected;
  for (const game::ReplayCheck& check : replay.checks) {
    if (check.tick < replay.final_tick) expected.push_back({check.tick, check.value});
  }
  expected.push_back({replay.final_tick, replay.final_check});
  ASSERT_GT(expected.size(), 1u) << "a game of a few hundred ticks";
  EXPECT_EQ(FingerprintsOf(text, replay), expected);
}

TEST_P(Fingerprints, AreTheSameForEveryFileOfTheSameGame) {
  const std::string text = Kept(GetParam());
  std::istringstream in(text);
  const game::Replay replay = game::ReadReplay(in);
  const auto same = [](const std::string& line) { return line; };
  const struct {
    const char* what;
    std::string text;
  } copies[] = {
      {"its check lines left out",
       Rewritten(text,
                 [](const std::string& line) {
                   return line.find(" check ") == std::string::npos ? line : std::string();
                 })},
      {"CRLF line ends", Rewritten(text, same, "\r\n")},
      {"a comment after every line",
       Rewritten(text, [](const std::string& line) { return line + "\n# mine now"; })},
  };
  const std::vector<Fingerprint> original = FingerprintsOf(text, replay);
  for (const auto& copy : copies) {
    SCOPED_TRACE(copy.what);
    ASSERT_NE(copy.text, text);
    EXPECT_EQ(FingerprintsOf(copy.text, replay), original);
  }
}

INSTANTIATE_TEST_SUITE_P(Kept, Fingerprints,
                         ::testing::Values("mouse_sweeps_v2.zrp", "second_game_v2.zrp",
                                           "daily_idle_v2.zrp"),
                         [](const auto& info) {
                           const std::string file = info.param;
                           return file.substr(0, file.find('.'));
                         });

}  // namespace
}  // namespace zumbra::verify
