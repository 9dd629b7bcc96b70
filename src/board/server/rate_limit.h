#pragma once
// Token buckets in memory, one per key (a client or a player): each holds up to `burst`
// tokens and gains one every `seconds_per_token`. The table holds at most `max_keys`
// buckets, kept in the order they were last used: a new key past the limit takes the place
// of the one idle longest, whose bucket has had the longest to fill again. A flood of keys so
// costs bounded memory and the same few steps a request however many there are; nothing of it
// is ever stored.

#include <cstddef>
#include <list>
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
    std::string key;
    double tokens = 0;
    double updated = 0;
  };
  using Buckets = std::list<Bucket>;  // the longest idle first
  Buckets::iterator Find(const std::string& key, double now);

  const double burst_;
  const double seconds_per_token_;
  const std::size_t max_keys_;
  std::mutex mutex_;
  Buckets buckets_;
  std::unordered_map<std::string, Buckets::iterator> by_key_;
};

}  // namespace zumbra::board
