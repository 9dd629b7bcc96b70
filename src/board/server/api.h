#pragma once
// The board's JSON calls under /api/v1: players, submissions, boards, replays and the daily
// swarm. The store is shared by every request (it gives each call a connection of its own);
// nothing about a client outlives its request except its rate-limit bucket.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/store/store.h"
#include "daily.h"
#include "metrics.h"
#include "rate_limit.h"

namespace zumbra::board {

// Beyond this many submissions waiting for a verdict the board asks senders to come back.
inline constexpr std::int64_t kMaxPending = 1000;
inline constexpr int kQueueRetrySeconds = 30;

class Api {
 public:
  // `wake` tells this process's judges a submission is waiting.
  // Requests from `trusted_proxies` are limited by the address they say they forwarded.
  Api(Store& store, const DailySecret& secret, Metrics& metrics, std::function<void()> wake,
      std::vector<std::string> trusted_proxies = {});
  void Register(httplib::Server& server);

 private:
  using Handler = void (Api::*)(const httplib::Request&, httplib::Response&);
  httplib::Server::Handler Bind(Handler handler);

  void AddPlayer(const httplib::Request& req, httplib::Response& res);
  void RenamePlayer(const httplib::Request& req, httplib::Response& res);
  void Submit(const httplib::Request& req, httplib::Response& res);
  void ShowSubmission(const httplib::Request& req, httplib::Response& res);
  void ListBoards(const httplib::Request& req, httplib::Response& res);
  void ShowBoard(const httplib::Request& req, httplib::Response& res);
  void ShowAround(const httplib::Request& req, httplib::Response& res);
  void ShowReplay(const httplib::Request& req, httplib::Response& res);
  void ShowDaily(const httplib::Request& req, httplib::Response& res);

  // What GET /api/v1/submissions/ID answers for a stored submission.
  nlohmann::json SubmissionBody(std::int64_t id, const Submission& found);
  // The player the Authorization header proves, or none with the refusal written.
  std::optional<std::int64_t> Authorize(const httplib::Request& req, httplib::Response& res);
  // False with a 429 written when `limit` has no token for `key`.
  bool Allowed(RateLimit& limit, const std::string& key, httplib::Response& res);
  // The address the rate limits count the request against.
  std::string Client(const httplib::Request& req) const;
  // The stored key of a board's name today ("week" is "week:2026-12-21"), none if unknown.
  static std::optional<std::string> BoardKey(const std::string& name);

  Store& store_;
  const DailySecret& secret_;
  Metrics& metrics_;
  std::function<void()> wake_;
  std::vector<std::string> trusted_proxies_;
  RateLimit players_by_address_;
  RateLimit submissions_by_address_;
  RateLimit submissions_by_player_;
};

}  // namespace zumbra::board
