/*
 * Takes in players and replays over HTTP and reports the verdicts. Register maps each route
 * through Bind to a member function, which runs its checks in turn; the first check to fail writes
 * the refusal itself, so the handler just returns. Submit stores a replay as pending and wakes the
 * judges, and the sender collects the verdict later through ShowSubmission. The token made in
 * AddPlayer is what Authorize later checks against its stored hash. Server threads share one Api,
 * and with it the store, the metrics and the rate limits.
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
// Eighteen nines, the largest number the routes' \d{1,18} can capture; it fits in an int64.
constexpr std::int64_t kMaxId = 999'999'999'999'999'999;

double SteadySeconds() {
  // A steady clock, so setting the system's time neither refills a rate limit nor stalls it.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The name in a body {"name": "..."}, or none with the refusal written.
std::optional<std::string> NameFromBody(const httplib::Request& req, httplib::Response& res) {
  // With false as the last argument a parse error gives a discarded value instead of an exception,
  // which would end as a 500.
  const json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded()) {
    Fail(res, 400, "the body is not JSON");
    return std::nullopt;
  }
  // The order matters: operator[] on a const json must not be asked for a missing key, so contains
  // goes first.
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

const char* StatusName(SubmissionStatus status) {
  switch (status) {
    case SubmissionStatus::Pending:
      return "pending";
    case SubmissionStatus::Accepted:
      return "accepted";
    case SubmissionStatus::Rejected:
      return "rejected";
  }
  return "pending";
}

}  // namespace

// The store, secret and metrics are held by reference and must outlive the Api.
Api::Api(Store& store, const DailySecret& secret, Metrics& metrics, std::function<void()> wake,
         std::vector<std::string> trusted_proxies)
    : store_(store),
      secret_(secret),
      metrics_(metrics),
      wake_(std::move(wake)),
      trusted_proxies_(std::move(trusted_proxies)),
      players_by_address_(30, 60, kMaxRateKeys),
      submissions_by_address_(60, 5, kMaxRateKeys),
      submissions_by_player_(10, 30, kMaxRateKeys) {}

std::string Api::Client(const httplib::Request& req) const {
  // A proxy that adds a header line of its own instead of extending the client's: the lines
  // in order are the one list.
  std::string forwarded;
  const std::size_t lines = req.get_header_value_count("X-Forwarded-For");
  for (std::size_t i = 0; i < lines; ++i) {
    forwarded += (i == 0 ? "" : ",") + req.get_header_value("X-Forwarded-For", i);
  }
  return ClientAddress(req.remote_addr, forwarded, trusted_proxies_);
}

// The handler captures this, so the Api must stay alive and in place while the server can still
// call it.
httplib::Server::Handler Api::Bind(Handler handler) {
  return [this, handler](const httplib::Request& req, httplib::Response& res) {
    (this->*handler)(req, res);
  };
}

// Must run before a catch-all GET route is added, since httplib takes the first pattern that
// matches. A board name stops at a slash, so /boards/week/around/7 reaches ShowAround and not
// ShowBoard.
void Api::Register(httplib::Server& server) {
  server.Post("/api/v1/players", Bind(&Api::AddPlayer));
  server.Put(R"(/api/v1/players/(\d{1,18}))", Bind(&Api::RenamePlayer));
  server.Post("/api/v1/submissions", Bind(&Api::Submit));
  server.Get(R"(/api/v1/submissions/(\d{1,18}))", Bind(&Api::ShowSubmission));
  server.Get("/api/v1/boards", Bind(&Api::ListBoards));
  server.Get(R"(/api/v1/boards/([^/]+))", Bind(&Api::ShowBoard));
  server.Get(R"(/api/v1/boards/([^/]+)/around/(\d{1,18}))", Bind(&Api::ShowAround));
  server.Get(R"(/api/v1/replays/(\d{1,18})\.zrp)", Bind(&Api::ShowReplay));
  server.Get("/api/v1/daily", Bind(&Api::ShowDaily));
}

bool Api::Allowed(RateLimit& limit, const std::string& key, httplib::Response& res) {
  // Take gives 0 when the request may go on, else the seconds to wait, which go into both the
  // message and the retry hint.
  const int wait = limit.Take(key, SteadySeconds());
  if (wait == 0) return true;
  FailRetry(res, 429, "too many requests; try again in " + std::to_string(wait) + " s", wait);
  return false;
}

std::optional<std::int64_t> Api::Authorize(const httplib::Request& req, httplib::Response& res) {
  const std::string header = req.get_header_value("Authorization");
  const std::string scheme = "Bearer ";
  const auto colon = header.find(':');
  std::optional<std::int64_t> id;
  if (header.rfind(scheme, 0) == 0 && colon != std::string::npos) {
    // For "Bearer 42:abc" the colon is at 9 and the scheme is 7 long, so the id is the 2
    // characters "42". The scheme holds no colon, so the length cannot go below zero.
    id = WholeNumber(header.substr(scheme.size(), colon - scheme.size()), 1, kMaxId);
  }
  if (!id) {
    Fail(res, 401, "send Authorization: Bearer PLAYER_ID:TOKEN");
    return std::nullopt;
  }
  // An id was read, so a colon was found; everything after it is the token, further colons
  // included.
  const std::string sent = Sha256Hex(std::string_view(header).substr(colon + 1));
  const auto player = store_.FindPlayer(*id);
  // An unknown player and a wrong token get the same answer, so the reply does not tell which ids
  // exist.
  if (!player || !SameInConstantTime(sent, player->token_sha256)) {
    Fail(res, 401, "that player and token do not match");
    return std::nullopt;
  }
  return id;
}

void Api::AddPlayer(const httplib::Request& req, httplib::Response& res) {
  if (!Allowed(players_by_address_, Client(req), res)) return;
  const auto name = NameFromBody(req, res);
  if (!name) return;
  // The token leaves in this one reply as 64 hex digits; the store gets its hash, so a lost token
  // cannot be read back.
  const std::string token = Hex(RandomBytes(kTokenBytes));
  const std::int64_t id = store_.AddPlayer(*name, Sha256Hex(token));
  Reply(res, 201, {{"id", id}, {"token", token}});
}

void Api::RenamePlayer(const httplib::Request& req, httplib::Response& res) {
  const auto id = Authorize(req, res);
  if (!id) return;
  // Compared as text, so the path must spell the id without leading zeros: 007 is refused for
  // player 7.
  if (std::to_string(*id) != req.matches[1].str()) {
    Fail(res, 403, "a player may rename only themselves");
    return;
  }
  const auto name = NameFromBody(req, res);
  if (!name) return;
  store_.RenamePlayer(*id, *name);
  Reply(res, 200, {{"id", *id}, {"name", *name}});
}

void Api::Submit(const httplib::Request& req, httplib::Response& res) {
  // The address limit comes first, so a flood is turned away before it costs a hash and a player
  // lookup. The player limit has to wait until Authorize has proved who is asking.
  if (!Allowed(submissions_by_address_, Client(req), res)) return;
  const auto player = Authorize(req, res);
  if (!player || !Allowed(submissions_by_player_, std::to_string(*player), res)) return;
  if (req.get_header_value("Content-Type").rfind("text/plain", 0) != 0) {
    Fail(res, 415, "send the replay as Content-Type: text/plain");
    return;
  }
  if (req.body.empty()) {
    Fail(res, 400, "the body holds no replay");
    return;
  }
  // Checked before storing, so a full queue also turns away a replay that was sent before.
  if (store_.CountSubmissions().pending >= kMaxPending) {
    FailRetry(res, 503, "the board is busy judging; try again later", kQueueRetrySeconds);
    return;
  }
  // The hash of the exact bytes is what identifies a replay; one changed byte makes it a different
  // submission.
  const auto added = store_.AddSubmission(*player, Sha256Hex(req.body), req.body, UnixNow());
  if (added.outcome == SubmitOutcome::OtherPlayers) {
    Fail(res, 409, "this replay was already submitted by another player");
    return;
  }
  if (added.outcome == SubmitOutcome::Added) {
    metrics_.CountSubmission("received");
    // Woken after the submission is stored, so a judge that looks at once can find it.
    wake_();
    Reply(res, 202, {{"id", added.submission_id}, {"status", "pending"}});
    return;
  }
  // A game sent again (its verdict lost on the way, say) gets the verdict it already has.
  metrics_.CountSubmission("repeated");
  const auto earlier = store_.FindSubmission(added.submission_id);
  Reply(res, 202, earlier ? SubmissionBody(added.submission_id, *earlier)
                          : json{{"id", added.submission_id}, {"status", "pending"}});
}

void Api::ShowSubmission(const httplib::Request& req, httplib::Response& res) {
  // The route admits 1 to 18 digits, so the number is within range and the result can be
  // dereferenced unchecked.
  const auto id = *WholeNumber(req.matches[1].str(), 0, kMaxId);
  const auto found = store_.FindSubmission(id);
  if (!found) {
    Fail(res, 404, "no submission " + std::to_string(id));
    return;
  }
  Reply(res, 200, SubmissionBody(id, *found));
}

json Api::SubmissionBody(std::int64_t id, const Submission& found) {
  json body = {{"id", id}, {"status", StatusName(found.status)}};
  if (found.status == SubmissionStatus::Rejected) body["reason"] = found.reason;
  if (found.status == SubmissionStatus::Accepted) {
    body["score"] = found.score;
    body["ticks"] = found.ticks;
    json ranks = json::object();
    // Cuts the stored key down to the board's public name: "week:YYYY-MM-DD" gives "week". A key
    // without a colon stays whole.
    for (const auto& [key, rank] : store_.Ranks(id)) ranks[key.substr(0, key.find(':'))] = rank;
    body["ranks"] = ranks;
    // An accepted game can be hidden: it keeps its score and ranks here, and "reason" then says
    // why it is hidden.
    if (found.hidden) {
      body["hidden"] = true;
      body["reason"] = found.hidden_reason;
    }
  }
  return body;
}

}  // namespace zumbra::board
