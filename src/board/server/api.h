#pragma once
// The board's JSON calls under /api/v1: players, submissions, boards, replays and the daily
// swarm. The store is shared by every request (it gives each call a connection of its own);
// nothing about a client outlives its request except its rate-limit bucket.

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/store/store.h"
#include "board_cache.h"
#include "daily.h"
#include "http_message.h"
#include "metrics.h"
#include "rate_limit.h"
#include "router.h"
#include "store_watch.h"

namespace zumbra::board {

// How many submissions may wait for a verdict, in all and of one player, and when a sender
// refused by those limits may try again.
inline constexpr QueueLimits kQueueLimits{};
inline constexpr int kQueueRetrySeconds = 30;

class Api {
 public:
  // `wake` tells this process's judges a submission is waiting; `watch` says when a kept
  // board is out of date. Requests from `trusted_proxies` are limited by the address they
  // say they forwarded.
  Api(Store& store, const DailySecret& secret, Metrics& metrics, StoreWatch& watch,
      std::function<void()> wake, std::vector<std::string> trusted_proxies = {});
  void Register(Router& router);

 private:
  using Method = void (Api::*)(const Request&, Response&);
  Handler Bind(Method method);

  void AddPlayer(const Request& req, Response& res);
  void RenamePlayer(const Request& req, Response& res);
  void Submit(const Request& req, Response& res);
  void ShowSubmission(const Request& req, Response& res);
  void ListBoards(const Request& req, Response& res);
  void ShowBoard(const Request& req, Response& res);
  void ShowAround(const Request& req, Response& res);
  void ShowReplay(const Request& req, Response& res);
  void ShowDaily(const Request& req, Response& res);

  // A kept board answered from memory: false when it must be read from the store.
  bool ShowKeptBoard(const Request& req, Response& res);
  struct BoardQuery {
    std::string name, key, cache_key;
    std::int64_t offset = 0;
    int limit = 0;
  };
  // The board and page a request asks for, or none with the refusal written.
  static std::optional<BoardQuery> ReadBoardQuery(const Request& req, Response& res);

  // What GET /api/v1/submissions/ID answers for a stored submission.
  nlohmann::json SubmissionBody(std::int64_t id, const Submission& found);
  // The player the Authorization header proves, or none with the refusal written.
  std::optional<std::int64_t> Authorize(const Request& req, Response& res);
  // False with a 429 written when `limit` has no token for `key`.
  bool Allowed(RateLimit& limit, const std::string& key, Response& res);
  // The address the rate limits count the request against.
  std::string Client(const Request& req) const;
  // The stored key of a board's name today ("week" is "week:2026-12-21"), none if unknown.
  static std::optional<std::string> BoardKey(const std::string& name);

  Store& store_;
  const DailySecret& secret_;
  Metrics& metrics_;
  StoreWatch& watch_;
  BoardCache boards_;
  std::function<void()> wake_;
  std::vector<std::string> trusted_proxies_;
  RateLimit players_by_address_;
  RateLimit renames_by_address_;
  RateLimit submissions_by_address_;
  RateLimit submissions_by_player_;
};

}  // namespace zumbra::board
