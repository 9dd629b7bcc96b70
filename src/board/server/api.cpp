/*
 * Registers the API's routes and answers the calls that create players, rename them, take in
 * replays and report verdicts. The calls that write go through the rate limits first and the store
 * last, and a helper that refuses has already written the response, so its caller just returns. A
 * new submission is stored as pending, the judges are woken, and the sender asks again later for
 * the verdict.
 */
#include "api.h"

#include <chrono>

#include "client_address.h"
#include "crypto.h"
#include "replies.h"
#include "verify/board_name.h"
#include "verify/verify.h"

namespace zumbra::board {

namespace {

using nlohmann::json;

constexpr std::size_t kTokenBytes = 32;
constexpr std::size_t kMaxRateKeys = 65536;
constexpr std::int64_t kMaxId = 999'999'999'999'999'999;

// A steady clock keeps the waits right when the system's time of day is set forward or back.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The name in a body {"name": "..."}, or none with the refusal written. Only JSON is taken: a
// form another site's page posts is not, so no site can make its visitors create players.
std::optional<std::string> NameFromBody(const Request& req, Response& res) {
  const std::string_view type = req.Header("content-type").value_or("");
  // Parameters may follow the type: "application/json; charset=utf-8" passes, while
  // "application/jsonx" does not.
  if (type != "application/json" && !type.starts_with("application/json;")) {
    Fail(res, 415, "send the body as Content-Type: application/json");
    return std::nullopt;
  }
  // The false turns off exceptions, so malformed text yields a discarded value to test instead of
  // a throw.
  const json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded()) {
    Fail(res, 400, "the body is not JSON");
    return std::nullopt;
  }
  // The order matters: looking up a key that a const json object lacks is undefined, so contains
  // must come before the [] lookup.
  if (!body.is_object() || !body.contains("name") || !body["name"].is_string()) {
    Fail(res, 400, "the body needs {\"name\": \"...\"}");
    return std::nullopt;
  }
  std::string name = body["name"];
  if (const auto problem = verify::NameProblem(name)) {
    Fail(res, 400, *problem);
    return std::nullopt;
  }
  return name;
}

// Shared by Submit's early count and the store's own refusal, so both read the same to the sender.
void FailWaiting(Response& res) {
  FailRetry(res, 429,
            "you have " + std::to_string(kQueueLimits.per_player) +
                " games waiting for their verdicts; send another once one is judged",
            kQueueRetrySeconds);
}

const char* StatusName(SubmissionStatus status) {
  switch (status) {
    case SubmissionStatus::Pending:
      return "pending";
    case SubmissionStatus::Accepted:
      return "accepted";
    case SubmissionStatus::Rejected:
      return "rejected";
  }
  // Reached only by a value outside the three cases.
  return "pending";
}

}  // namespace

// The store, secret, metrics and watch are kept as references, so they must outlive this object.
Api::Api(Store& store, const DailySecret& secret, Metrics& metrics, StoreWatch& watch,
         std::function<void()> wake, std::vector<std::string> trusted_proxies)
    : store_(store),
      secret_(secret),
      metrics_(metrics),
      watch_(watch),
      wake_(std::move(wake)),
      trusted_proxies_(std::move(trusted_proxies)),
      players_by_address_(30, 60, kMaxRateKeys),
      renames_by_address_(30, 60, kMaxRateKeys),
      submissions_by_address_(60, 5, kMaxRateKeys),
      submissions_by_player_(10, 30, kMaxRateKeys) {}

std::string Api::Client(const Request& req) const {
  // A proxy that adds a header line of its own instead of extending the client's: the lines
  // in order are the one list.
  return RateKey(ClientAddress(req.peer, req.HeaderList("x-forwarded-for"), trusted_proxies_));
}

// The handler captures this, so the Api must live as long as the router that holds its handlers.
Handler Api::Bind(Method method) {
  return [this, method](const Request& req, Response& res) { (this->*method)(req, res); };
}

void Api::Register(Router& router) {
  const auto add = [&router](const char* method, const char* pattern, Runs runs,
                             Handler handler, FastHandler fast = {}) {
    router.Add({method, pattern, pattern, runs, std::move(handler), std::move(fast)});
  };
  // These name the thread a handler runs on; store here is not store_. Handlers that call the
  // store are kept off the I/O thread, which would otherwise wait on the database.
  constexpr Runs store = Runs::OnStoreThread, memory = Runs::OnIoThread;
  add("POST", "/api/v1/players", store, Bind(&Api::AddPlayer));
  add("PUT", "/api/v1/players/{id}", store, Bind(&Api::RenamePlayer));
  add("POST", "/api/v1/submissions", store, Bind(&Api::Submit));
  add("GET", "/api/v1/submissions/{id}", store, Bind(&Api::ShowSubmission));
  add("GET", "/api/v1/boards", memory, Bind(&Api::ListBoards));
  // The second handler tries the kept answer first; when it returns false, the board has to be
  // read from the store by ShowBoard.
  add("GET", "/api/v1/boards/{name}", store, Bind(&Api::ShowBoard),
      [this](const Request& req, Response& res) { return ShowKeptBoard(req, res); });
  add("GET", "/api/v1/boards/{name}/around/{id}", store, Bind(&Api::ShowAround));
  add("GET", "/api/v1/replays/{id}.zrp", store, Bind(&Api::ShowReplay));
  add("GET", "/api/v1/daily", memory, Bind(&Api::ShowDaily));
}

// Take returns 0 when the request may go on, else the seconds to wait, which go into both the
// message and the retry time. A token once taken is not given back if the request fails later.
bool Api::Allowed(RateLimit& limit, const std::string& key, Response& res) {
  const int wait = limit.Take(key, SteadySeconds());
  if (wait == 0) return true;
  FailRetry(res, 429, "too many requests; try again in " + std::to_string(wait) + " s", wait);
  return false;
}

// For "Bearer 42:abc" the scheme is 7 characters and the first colon is at 9, so the id is the 2
// characters from 7 and the token starts at 10. The scheme holds no colon, so the length cannot go
// negative.
std::optional<std::int64_t> Api::Authorize(const Request& req, Response& res) {
  const std::string header(req.Header("authorization").value_or(""));
  const std::string scheme = "Bearer ";
  const auto colon = header.find(':');
  std::optional<std::int64_t> id;
  if (header.rfind(scheme, 0) == 0 && colon != std::string::npos) {
    id = WholeNumber(header.substr(scheme.size(), colon - scheme.size()), 1, kMaxId);
  }
  if (!id) {
    Fail(res, 401, "send Authorization: Bearer PLAYER_ID:TOKEN");
    return std::nullopt;
  }
  const std::string sent = Sha256Hex(std::string_view(header).substr(colon + 1));
  const auto player = store_.FindPlayer(*id);
  // An unknown player and a wrong token get the same answer, so the reply does not tell which ids
  // exist. Comparing in constant time keeps the duration from showing how much of the digest
  // matched.
  if (!player || !SameInConstantTime(sent, player->token_sha256)) {
    Fail(res, 401, "that player and token do not match");
    return std::nullopt;
  }
  return id;
}

void Api::AddPlayer(const Request& req, Response& res) {
  if (!Allowed(players_by_address_, Client(req), res)) return;
  const auto name = NameFromBody(req, res);
  if (!name) return;
  // The store receives only the token's digest, so this response is the one place the player can
  // learn the token.
  const std::string token = Hex(RandomBytes(kTokenBytes));
  const std::int64_t id = store_.AddPlayer(*name, Sha256Hex(token));
  Reply(res, 201, {{"id", id}, {"token", token}});
  res.Set("Cache-Control", kNoStore);
}

void Api::RenamePlayer(const Request& req, Response& res) {
  if (!Allowed(renames_by_address_, Client(req), res)) return;
  const auto id = Authorize(req, res);
  if (!id) return;
  // Compared as text, so for player 7 the path must say exactly 7.
  if (std::to_string(*id) != req.matches[0]) {
    Fail(res, 403, "a player may rename only themselves");
    return;
  }
  const auto name = NameFromBody(req, res);
  if (!name) return;
  store_.RenamePlayer(*id, *name);
  // Boards show names, so kept ones are now out of date. Telling the watch after the write keeps a
  // board with the old name from being rendered under the new stamp.
  watch_.Changed();
  Reply(res, 200, {{"id", *id}, {"name", *name}});
  res.Set("Cache-Control", kNoStore);
}

void Api::Submit(const Request& req, Response& res) {
  if (!Allowed(submissions_by_address_, Client(req), res)) return;
  const auto player = Authorize(req, res);
  if (!player) return;
  // Told before a token of the player's rate is spent: what they wait for is a verdict. The
  // store counts again as it adds, for sends that race this look.
  if (store_.CountWaiting(*player) >= kQueueLimits.per_player) {
    FailWaiting(res);
    return;
  }
  // Counted by player id, so changing address does not bring a fresh allowance.
  if (!Allowed(submissions_by_player_, std::to_string(*player), res)) return;
  if (!req.Header("content-type").value_or("").starts_with("text/plain")) {
    Fail(res, 415, "send the replay as Content-Type: text/plain");
    return;
  }
  if (req.body.empty()) {
    Fail(res, 400, "the body holds no replay");
    return;
  }
  const auto added =
      store_.AddSubmission(*player, Sha256Hex(req.body), req.body, UnixNow(), kQueueLimits);
  if (added.outcome == SubmitOutcome::OtherPlayers) {
    Fail(res, 409, "this replay was already submitted by another player");
    return;
  }
  if (added.outcome == SubmitOutcome::PlayerFull) {
    FailWaiting(res);
    return;
  }
  if (added.outcome == SubmitOutcome::QueueFull) {
    FailRetry(res, 503, "the board is busy judging; try again later", kQueueRetrySeconds);
    return;
  }
  if (added.outcome == SubmitOutcome::Added) {
    metrics_.CountSubmission("received");
    // The submission is already stored, so a judge woken now can find it.
    wake_();
    Reply(res, 202, {{"id", added.submission_id}, {"status", "pending"}});
    res.Set("Cache-Control", kNoStore);
    return;
  }
  // A game sent again (its verdict lost on the way, say) gets the verdict it already has.
  metrics_.CountSubmission("repeated");
  const auto earlier = store_.FindSubmission(added.submission_id);
  Reply(res, 202, earlier ? SubmissionBody(added.submission_id, *earlier)
                          : json{{"id", added.submission_id}, {"status", "pending"}});
  res.Set("Cache-Control", kNoStore);
}

void Api::ShowSubmission(const Request& req, Response& res) {
  const auto id = *WholeNumber(req.matches[0], 0, kMaxId);
  const auto found = store_.FindSubmission(id);
  if (!found) {
    Fail(res, 404, "no submission " + std::to_string(id));
    return;
  }
  Reply(res, 200, SubmissionBody(id, *found));
  res.Set("Cache-Control", kNoStore);
}

// Follows same_as to the earlier game and then puts the asked id back: if 12 repeats 7, the answer
// has 7's verdict with id 12 and same_as 7. The recursion relies on same_as links never forming a
// loop. If the earlier game is not found, the submission's own fields are used.
json Api::SubmissionBody(std::int64_t id, const Submission& found) {
  // The player's own game sent again in other bytes is that game, with its verdict.
  if (found.same_as != 0) {
    if (const auto earlier = store_.FindSubmission(found.same_as)) {
      json body = SubmissionBody(found.same_as, *earlier);
      body["id"] = id;
      body["same_as"] = found.same_as;
      return body;
    }
  }
  json body = {{"id", id}, {"status", StatusName(found.status)}};
  if (found.status == SubmissionStatus::Rejected) body["reason"] = found.reason;
  if (found.status == SubmissionStatus::Accepted) {
    body["score"] = found.score;
    body["ticks"] = found.ticks;
    json ranks = json::object();
    // Cuts the key before its colon, "week:2026-12-21" to "week"; a key without one is kept whole,
    // since find then returns npos.
    for (const auto& [key, rank] : store_.Ranks(id)) ranks[key.substr(0, key.find(':'))] = rank;
    body["ranks"] = ranks;
    // The reason here explains the hiding; it cannot overwrite a rejection's, because a submission
    // has only one status.
    if (found.hidden) {
      body["hidden"] = true;
      body["reason"] = found.hidden_reason;
    }
  }
  return body;
}

}  // namespace zumbra::board
