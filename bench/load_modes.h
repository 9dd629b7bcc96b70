#pragma once
// The load client's three loads on one board at 127.0.0.1:PORT, each giving its figures.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zumbra::bench {

struct ReadLoad {
  unsigned short port = 0;
  std::string path;
  std::size_t connections = 16;
  double seconds = 3;
  // Requests per second in all, spread evenly over the connections; without it each sends
  // its next request as soon as its answer is in.
  std::optional<double> rate;
  // Sent as If-None-Match: the answer must then be 304.
  std::string etag;
};

// GETs the path over and over: reads per second, p50 and p99 in milliseconds.
nlohmann::json Reads(const ReadLoad& load);

// Holds `connections` open, each answered once and kept alive, and asks /healthz meanwhile;
// prints a line as soon as all are held. Fails when the board drops one.
nlohmann::json Hold(unsigned short port, std::size_t connections, double seconds);

// Posts each replay and polls it to its verdict: verdicts per second, p50 and p99 seconds.
nlohmann::json Submit(unsigned short port, std::size_t connections,
                      const std::vector<std::string>& tokens,
                      const std::vector<std::string>& replays);

}  // namespace zumbra::bench
