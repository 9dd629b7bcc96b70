// The reading half of the API: the boards, one replay, and today's daily swarm.

#include <cinttypes>
#include <cstdio>

#include "api.h"
#include "replies.h"

namespace zumbra::board {

namespace {

using nlohmann::json;

constexpr int kMaxLimit = 100;
constexpr int kAround = 5;
constexpr std::int64_t kMaxOffset = 1'000'000'000'000;
constexpr const char* kJson = "application/json";
// A player's own game not yet shown: for them alone, and kept nowhere on the way.
constexpr const char* kOwnReplay = "private, no-store";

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

std::string JsonText(const json& body) {
  return body.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

// A query parameter as a number within min..max: its default when absent, none when wrong.
std::optional<std::int64_t> Parameter(const Request& req, const char* name,
                                      std::int64_t fallback, std::int64_t min, std::int64_t max) {
  const auto text = req.Param(name);
  if (!text) return fallback;
  return WholeNumber(*text, min, max);
}

// Sent as text because many JSON readers keep numbers as doubles, which lose digits above 2^53.
// Zeros pad it to a fixed width: 255 gives 00000000000000ff. The buffer holds 16 digits and the
// closing null.
std::string Hex16(std::uint64_t word) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, word);
  return text;
}

void NoBoard(Response& res, const std::string& name) {
  Fail(res, 404, "no board named " + name + "; the boards are all-time, week and daily");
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

void Api::ListBoards(const Request&, Response& res) {
  const std::int64_t now = UnixNow();
  Reply(res, 200,
        {{"boards", json::array({{{"board", "all-time"}},
                                 {{"board", "week"}, {"from", WeekKey(now).substr(5)}},
                                 {{"board", "daily"}, {"date", UtcDate(now)}}})}});
  res.Set("Cache-Control", kBoardLifetime);
}

std::optional<Api::BoardQuery> Api::ReadBoardQuery(const Request& req, Response& res) {
  BoardQuery query;
  query.name = req.matches[0];
  const auto key = BoardKey(query.name);
  if (!key) {
    NoBoard(res, query.name);
    return std::nullopt;
  }
  const auto offset = Parameter(req, "offset", 0, 0, kMaxOffset);
  const auto limit = Parameter(req, "limit", kMaxLimit, 1, kMaxLimit);
  if (!offset) {
    Fail(res, 400, "offset must be a whole number from 0");
    return std::nullopt;
  }
  if (!limit) {
    Fail(res, 400, "limit must be a whole number from 1 to 100");
    return std::nullopt;
  }
  query.key = *key;
  query.offset = *offset;
  query.limit = static_cast<int>(*limit);
  query.cache_key = query.name + ' ' + query.key + ' ' + std::to_string(query.offset) + ' ' +
                    std::to_string(query.limit);
  return query;
}

bool Api::ShowKeptBoard(const Request& req, Response& res) {
  const auto query = ReadBoardQuery(req, res);
  if (!query) return true;
  // While the store is away nobody can say a kept board is still the board.
  if (!watch_.Answering()) return false;
  const auto kept = boards_.Find(query->cache_key, watch_.Stamp());
  if (!kept) return false;
  AnswerKept(req, res, *kept, kJson, kBoardLifetime);
  return true;
}

void Api::ShowBoard(const Request& req, Response& res) {
  const auto query = ReadBoardQuery(req, res);
  if (!query) return;
  // Taken before the read, so a change that lands during it marks this answer old at once.
  const std::uint64_t stamp = watch_.Stamp();
  const auto page = store_.ReadBoard(query->key, query->offset, query->limit);
  RenderedAnswer answer;
  answer.body = std::make_shared<const std::string>(JsonText(PageJson(query->name, page)));
  answer.etag = EtagOf(*answer.body);
  answer.stamp = stamp;
  boards_.Keep(query->cache_key, answer);
  AnswerKept(req, res, answer, kJson, kBoardLifetime);
}

void Api::ShowAround(const Request& req, Response& res) {
  const std::string& name = req.matches[0];
  const auto key = BoardKey(name);
  if (!key) {
    NoBoard(res, name);
    return;
  }
  const auto player = *WholeNumber(req.matches[1], 0, 999'999'999'999'999'999);
  if (!store_.FindPlayer(player)) {
    Fail(res, 404, "no player " + std::to_string(player));
    return;
  }
  const BoardPage page = store_.ReadAround(*key, player, kAround);
  json answer = PageJson(name, page);
  // The player's own rank, so a client can mark the row without guessing from its place.
  for (const Entry& entry : page.entries) {
    if (entry.player_id == player) answer["rank"] = entry.rank;
  }
  Reply(res, 200, answer);
  res.Set("Cache-Control", kBoardLifetime);
}

// A game accepted and shown is anyone's to watch. Until then its text is its player's alone,
// so nobody can copy a game before it is judged nor keep a text of theirs on the board's
// address; anyone else is told what an unknown id tells.
void Api::ShowReplay(const Request& req, Response& res) {
  const auto id = *WholeNumber(req.matches[0], 0, 999'999'999'999'999'999);
  if (const auto replay = store_.ReadReplay(id)) {
    res.SetBody(*replay, "text/plain");
    res.Set("Cache-Control", kForever);
    return;
  }
  if (req.Header("authorization")) {
    const auto player = Authorize(req, res);
    if (!player) return;
    if (const auto own = store_.ReadOwnReplay(id, *player)) {
      res.SetBody(*own, "text/plain");
      res.Set("Cache-Control", kOwnReplay);
      return;
    }
    const auto found = store_.FindSubmission(id);
    if (found && found->player_id == *player && found->status == SubmissionStatus::Rejected) {
      Fail(res, 410,
           "the text of rejected submission " + std::to_string(id) +
               " was dropped when it was judged; its reason is at /api/v1/submissions/" +
               std::to_string(id));
      return;
    }
  }
  Fail(res, 404, "no replay " + std::to_string(id));
}

void Api::ShowDaily(const Request&, Response& res) {
  const auto swarm = secret_.Swarm(UtcDate(UnixNow()));
  Reply(res, 200,
        {{"date", swarm.date},
         {"random",
          {{"state", Hex16(swarm.random.state)}, {"increment", Hex16(swarm.random.increment)}}}});
  // The swarm changes at midnight UTC: a kept copy must be asked about again.
  res.Set("Cache-Control", "no-cache");
}

}  // namespace zumbra::board
