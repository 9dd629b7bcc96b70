// The reading half of the API: the boards, one replay, and today's daily swarm.

#include <cinttypes>
#include <cstdio>

#include "api.h"
#include "replies.h"

namespace zumbra::board {

namespace {

using nlohmann::json;

// Both the largest page and the default; the refusal in ShowBoard spells the number out, so change
// them together.
constexpr int kMaxLimit = 100;
constexpr int kAround = 5;
constexpr std::int64_t kMaxOffset = 1'000'000'000'000;

// Shared by ShowBoard and ShowAround so both answer in one shape. An empty page still gives
// "entries": [], because the value starts as an array and not as null. "replay" is the
// submission's id, the number ShowReplay takes in its path.
json PageJson(const std::string& name, const BoardPage& page) {
  json entries = json::array();
  for (const Entry& entry : page.entries) {
    entries.push_back({{"rank", entry.rank},
                       {"name", entry.name},
                       {"score", entry.score},
                       {"ticks", entry.ticks},
                       {"date", UtcDateTime(entry.received)},
                       {"replay", entry.submission_id}});
  }
  return {{"board", name}, {"total", page.total}, {"entries", entries}};
}

// A query parameter as a number within min..max: its default when absent, none when wrong.
std::optional<std::int64_t> Parameter(const httplib::Request& req, const char* name,
                                      std::int64_t fallback, std::int64_t min, std::int64_t max) {
  // The default is returned without a range check, so callers must pass one within min..max.
  if (!req.has_param(name)) return fallback;
  return WholeNumber(req.get_param_value(name), min, max);
}

// Sent as text because many JSON readers keep numbers as doubles, which lose digits above 2^53.
// Zeros pad it to a fixed width: 255 gives 00000000000000ff. The buffer holds 16 digits and the
// closing null.
std::string Hex16(std::uint64_t word) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, word);
  return text;
}

}  // namespace

// Works the key out from the clock at each call, so "week" and "daily" move on to a new board
// without a restart.
std::optional<std::string> Api::BoardKey(const std::string& name) {
  const std::int64_t now = UnixNow();
  if (name == "all-time") return kAllTimeKey;
  if (name == "week") return WeekKey(now);
  if (name == "daily") return DailyKey(UtcDate(now));
  return std::nullopt;
}

void Api::ListBoards(const httplib::Request&, httplib::Response& res) {
  // Read once, so the week and the day in one answer agree even when midnight passes meanwhile.
  const std::int64_t now = UnixNow();
  Reply(res, 200,
        {{"boards", json::array({{{"board", "all-time"}},
                                 {{"board", "week"}, {"from", WeekKey(now).substr(5)}},
                                 {{"board", "daily"}, {"date", UtcDate(now)}}})}});
}

void Api::ShowBoard(const httplib::Request& req, httplib::Response& res) {
  const std::string name = req.matches[1].str();
  const auto key = BoardKey(name);
  if (!key) {
    Fail(res, 404, "no board named " + name + "; the boards are all-time, week and daily");
    return;
  }
  const auto offset = Parameter(req, "offset", 0, 0, kMaxOffset);
  const auto limit = Parameter(req, "limit", kMaxLimit, 1, kMaxLimit);
  if (!offset) {
    Fail(res, 400, "offset must be a whole number from 0");
    return;
  }
  if (!limit) {
    Fail(res, 400, "limit must be a whole number from 1 to 100");
    return;
  }
  // Both values are known to be present by now, and limit is at most 100, so the cast to int loses
  // nothing.
  const auto page = store_.ReadBoard(*key, *offset, static_cast<int>(*limit));
  Reply(res, 200, PageJson(name, page));
}

void Api::ShowAround(const httplib::Request& req, httplib::Response& res) {
  const std::string name = req.matches[1].str();
  const auto key = BoardKey(name);
  if (!key) {
    Fail(res, 404, "no board named " + name + "; the boards are all-time, week and daily");
    return;
  }
  const auto player = *WholeNumber(req.matches[2].str(), 0, 999'999'999'999'999'999);
  // Looked up first so that an unknown player gets a 404 and not a page of the board.
  if (!store_.FindPlayer(player)) {
    Fail(res, 404, "no player " + std::to_string(player));
    return;
  }
  Reply(res, 200, PageJson(name, store_.ReadAround(*key, player, kAround)));
}

// The id is a submission's; the .zrp ending is required by the route but lies outside the capture.
// The answer is the stored text itself, while refusals are still JSON.
void Api::ShowReplay(const httplib::Request& req, httplib::Response& res) {
  const auto id = *WholeNumber(req.matches[1].str(), 0, 999'999'999'999'999'999);
  const auto replay = store_.ReadReplay(id);
  if (!replay) {
    Fail(res, 404, "no replay " + std::to_string(id));
    return;
  }
  res.set_content(*replay, "text/plain");
}

// The date comes from the board's clock and the request is ignored, so a client cannot ask for a
// later day's swarm.
void Api::ShowDaily(const httplib::Request&, httplib::Response& res) {
  const auto swarm = secret_.Swarm(UtcDate(UnixNow()));
  Reply(res, 200,
        {{"date", swarm.date},
         {"random",
          {{"state", Hex16(swarm.random.state)}, {"increment", Hex16(swarm.random.increment)}}}});
}

}  // namespace zumbra::board
