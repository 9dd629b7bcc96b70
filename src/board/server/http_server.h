#pragma once
// zumbra-board serving: the store, the judges, the API, the static files and the guards that
// keep a hostile client from costing more than a bounded share of time and memory.

#include <string>
#include <vector>

#include "board_log.h"

namespace zumbra::board {

struct ServeOptions {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port, told on stderr
  std::string database = "sqlite:board.db";
  std::string secret_file;
  std::string site;
  int workers = 1;
  std::vector<std::string> trusted_proxies;  // whose X-Forwarded-For the rate limits believe
  int lease_seconds = 120;  // how long a claimed submission stays its judge's (kLeaseSeconds)
  RequestLogging log_requests = RequestLogging::All;
};

// Serves until SIGINT or SIGTERM, then finishes the games being judged. Raises
// std::runtime_error when the store, the secret, the site or the address is unusable.
void Serve(const ServeOptions& options);

// The database's address fit for a log: a password in a PostgreSQL URL left out.
std::string StoreForLog(const std::string& database);

}  // namespace zumbra::board
