// The judge: the file's limits, its start rebuilt as a real New Game, then every tick played
// undrawn and held to the recorded checks.

#include "verify/verify.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <istream>
#include <streambuf>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/game_driver.h"
#include "game/replay.h"
#include "game/world_check.h"
#include "game/world_fields.h"
#include "verify/judged_game.h"

namespace zumbra::verify {
namespace {

Verdict Refused(std::string reason) {
  Verdict verdict;
  verdict.reason = std::move(reason);
  return verdict;
}

// Reads the submitted text where it lies.
class TextBuffer : public std::streambuf {
 public:
  explicit TextBuffer(std::string_view text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

// The end line's tick, when the last line that matters is one: a game too long is named as
// such before the reader stops at its first tick past the limit.
bool EndsPastTheLimit(std::string_view text) {
  while (!text.empty()) {
    const std::size_t newline = text.rfind('\n');
    const bool first = newline == std::string_view::npos;
    const std::string_view line = first ? text : text.substr(newline + 1);
    text = first ? std::string_view{} : text.substr(0, newline);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos || line[0] == '#') continue;
    if (!line.starts_with("end ")) return false;
    std::int64_t tick = 0;
    for (std::size_t i = 4; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      tick = tick * 10 + (line[i] - '0');
      if (tick > game::kMaxReplayTick) return true;
    }
    return false;
  }
  return false;
}

std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

// Every value of a world in VisitWorldFields order, each with its name for a message.
struct FieldValue {
  const char* name;
  int index;  // -1 for a single field
  std::int32_t value;
};

std::vector<FieldValue> Values(const game::World& world) {
  std::vector<FieldValue> values;
  game::VisitWorldFields(world, [&values](const char* name, const auto& field) {
    if constexpr (std::is_array_v<std::remove_cvref_t<decltype(field)>>) {
      for (int i = 0; const auto v : field) values.push_back({name, i++, v});
    } else {
      values.push_back({name, -1, static_cast<std::int32_t>(field)});
    }
  });
  return values;
}

// "Score is 50", "BeeX[3] is 120": the file's first value that New Game would not have given.
std::string FirstDifference(const game::World& made, const game::World& recorded) {
  const auto ours = Values(made), theirs = Values(recorded);
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (ours[i].value == theirs[i].value) continue;
    const FieldValue& f = theirs[i];
    return std::string(f.name) + (f.index < 0 ? "" : "[" + std::to_string(f.index) + "]") + " is " +
           std::to_string(f.value);
  }
  return {};
}

// The start as New Game makes it from the replay's origin, against the file's.
std::string StartFault(const game::Replay& replay, JudgedGame& judged) {
  game::ApplyCarried(replay.carried, judged.game.world);
  judged.random.Restore(replay.before_random);
  judged.game.NewGame();
  if (judged.random.State() != replay.random) {
    return "random is " + Hex(replay.random.state) + " " + Hex(replay.random.increment);
  }
  return FirstDifference(judged.game.world, replay.start);
}

std::string DailyFault(const game::Replay& replay, std::span<const DailySwarm> open) {
  if (replay.daily.empty()) return {};
  const auto swarm = std::find_if(open.begin(), open.end(), [&](const DailySwarm& day) {
    return day.date == replay.daily && day.random == replay.before_random;
  });
  if (swarm == open.end()) return "not today's daily swarm";
  if (swarm->closed) return "the daily swarm of " + swarm->date + " closed at 01:00 UTC";
  if (replay.final_tick > swarm->most_ticks) {
    return "a daily game of " + swarm->date + " holds " + std::to_string(replay.final_tick) +
           " ticks, more than its day has had time for";
  }
  if (!(replay.carried == game::FreshProgramCarry())) {
    return "a daily game starts from a program just started";
  }
  return {};
}

// Anything the file itself can be refused for before a tick is played.
std::string FileFault(const game::Replay& replay, std::span<const DailySwarm> open) {
  if (replay.version < 2) return "version 1 replays lack their start; record the game again";
  if (replay.width != kBoardWidth || replay.height != kBoardHeight) {
    return "not the standard 569 x 385 playfield";
  }
  return DailyFault(replay, open);
}

Verdict Judge(std::string_view text, std::span<const DailySwarm> open) {
  Verdict verdict;
  if (text.size() > kMaxSubmissionBytes) return Refused("larger than 1 MiB");
  if (EndsPastTheLimit(text)) return Refused("longer than 1,000,000 ticks");
  game::Replay replay;
  try {
    TextBuffer buffer(text);
    std::istream in(&buffer);
    replay = game::ReadReplay(in, text.size());
  } catch (const game::ReplayError& e) {
    return Refused(e.what());
  }
  verdict.daily = replay.daily;
  verdict.ticks = replay.final_tick;
  verdict.reason = FileFault(replay, open);
  if (!verdict.reason.empty()) return verdict;
  JudgedGame judged;
  if (const std::string fault = StartFault(replay, judged); !fault.empty()) {
    verdict.reason = "the start is not a New Game: " + fault;
    return verdict;
  }
  game::GameDriver driver(judged.game, judged.host, judged.random);
  driver.Watch(std::move(replay));
  while (driver.Watching()) {
    driver.Tick();
    // The world as this tick left it, before the next tick's inputs; a tick that ended the
    // watching has left the end's world, taken below.
    const std::int32_t tick = driver.TickCount();
    if (driver.Watching() && tick % kFingerprintEvery == 0) {
      verdict.fingerprints.push_back({tick, game::WorldCheck(judged.game.world)});
    }
  }
  if (driver.Verdict().outcome != game::WatchVerdict::Outcome::Matched) {
    verdict.reason =
        "the world differs from the recording at tick " + std::to_string(driver.Verdict().tick);
    return verdict;
  }
  verdict.accepted = true;
  verdict.score = driver.WatchedWorld().Score;
  verdict.fingerprints.push_back({driver.TickCount(), game::WorldCheck(driver.WatchedWorld())});
  return verdict;
}

}  // namespace

Verdict VerifySubmission(std::string_view zrp_text, std::span<const DailySwarm> open_dailies) {
  try {
    return Judge(zrp_text, open_dailies);
  } catch (const std::exception& e) {
    // Nothing the text holds gets here; only the machine (memory) can.
    return Refused(std::string("cannot be judged now: ") + e.what());
  }
}

}  // namespace zumbra::verify
