#pragma once
// Token buckets in memory, one per key (an address or a player): each holds up to `burst`
// tokens and gains one every `seconds_per_token`. The table holds at most `max_keys` buckets,
// so a flood of addresses costs bounded memory; nothing of it is ever stored.

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zumbra::board {

class RateLimit {
 public:
  RateLimit(double burst, double seconds_per_token, std::size_t max_keys);

  // Takes a token for `key` at `now` (seconds on a steady clock): 0 when one was there, else
  // the whole seconds to wait before the next one, which is then the Retry-After.
  int Take(const std::string& key, double now);

 private:
  struct Bucket {
    double tokens = 0;
    double updated = 0;
  };
  void MakeRoom(double now);

  const double burst_;
  const double seconds_per_token_;
  const std::size_t max_keys_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace zumbra::board
