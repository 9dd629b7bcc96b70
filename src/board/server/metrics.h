#pragma once
// What /metrics tells a Prometheus scraper: requests by status, submissions by outcome, the
// seconds each verification took and the queue's depth (read from the store when scraped, so
// every process sharing it reports the same).

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace zumbra::board {

class Metrics {
 public:
  // "received", "repeated", "accepted" or "rejected".
  void CountSubmission(const std::string& outcome);
  void CountRequest(int status);
  void ObserveVerify(double seconds);

  std::string Text(std::int64_t queue_depth) const;

 private:
  static constexpr std::array<double, 10> kBounds = {0.001, 0.005, 0.01, 0.05, 0.1,
                                                     0.5,   1,     2,    5,    10};
  mutable std::mutex mutex_;
  std::map<std::string, std::uint64_t> submissions_;
  std::map<int, std::uint64_t> requests_;
  std::array<std::uint64_t, kBounds.size()> verify_buckets_{};
  std::uint64_t verify_count_ = 0;
  double verify_sum_ = 0;
};

}  // namespace zumbra::board
