#pragma once
// What /metrics tells a Prometheus scraper: requests by route and status with their latency,
// connections refused or dropped, submissions by outcome, the seconds each verification
// took, store errors, the queue's depth (from the store watch's last good read, so every
// process sharing the store reports the same) and the process's own figures.

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace zumbra::board {

class Metrics {
 public:
  Metrics();

  // "received", "repeated", "accepted" or "rejected".
  void CountSubmission(const std::string& outcome);
  // `route` is one of the router's names, so the labels stay few.
  void ObserveRequest(const std::string& route, int status, double seconds);
  void ObserveVerify(double seconds);
  void CountStoreError();
  // "refused_per_client", "refused_total", "timed_out".
  void CountConnection(const std::string& outcome);

  // With the figures others keep: the queue's depth, the bytes held for clients and the
  // connections open.
  std::string Text(std::int64_t queue_depth, std::size_t held_bytes,
                   std::size_t open_connections) const;

 private:
  static constexpr std::array<double, 12> kBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.05,
                                                     0.1,    0.5,   1,      2,     5,    10};
  struct Histogram {
    std::array<std::uint64_t, kBounds.size()> buckets{};
    std::uint64_t count = 0;
    double sum = 0;
    void Observe(double seconds);
  };
  static void WriteHistogram(std::string& out, const std::string& name, const std::string& labels,
                             const Histogram& histogram);
  void WriteProcess(std::string& out) const;
  // The process's figures, read again at most once a second: counting 20,000 descriptors is
  // a walk of /proc that a client asking /metrics over and over must not make each time.
  std::string ProcessFigures() const;

  mutable std::mutex mutex_;
  mutable std::mutex process_mutex_;
  mutable std::string process_text_;
  mutable std::chrono::steady_clock::time_point process_read_{};
  double started_ = 0;  // unix seconds
  std::map<std::string, std::uint64_t> submissions_;
  std::map<std::pair<std::string, int>, std::uint64_t> requests_;
  std::map<std::string, Histogram> latency_;
  std::map<std::string, std::uint64_t> connections_;
  Histogram verify_;
  std::uint64_t store_errors_ = 0;
};

}  // namespace zumbra::board
