#include "rate_limit.h"

#include <algorithm>
#include <cmath>

namespace zumbra::board {

RateLimit::RateLimit(double burst, double seconds_per_token, std::size_t max_keys)
    : burst_(burst), seconds_per_token_(seconds_per_token), max_keys_(std::max<std::size_t>(max_keys, 1)) {
  by_key_.reserve(max_keys_);
}

// The key's bucket, now the most recently used; a new one, full, in the place of the one idle
// longest when the table is full.
RateLimit::Buckets::iterator RateLimit::Find(const std::string& key, double now) {
  if (const auto found = by_key_.find(key); found != by_key_.end()) {
    buckets_.splice(buckets_.end(), buckets_, found->second);
    return found->second;
  }
  if (buckets_.size() >= max_keys_) {
    by_key_.erase(buckets_.front().key);
    buckets_.splice(buckets_.end(), buckets_, buckets_.begin());
    buckets_.back() = Bucket{key, burst_, now};
  } else {
    buckets_.push_back(Bucket{key, burst_, now});
  }
  const auto bucket = std::prev(buckets_.end());
  by_key_.emplace(key, bucket);
  return bucket;
}

int RateLimit::Take(const std::string& key, double now) {
  std::lock_guard lock(mutex_);
  Bucket& bucket = *Find(key, now);
  bucket.tokens = std::min(burst_, bucket.tokens + (now - bucket.updated) / seconds_per_token_);
  bucket.updated = now;
  if (bucket.tokens >= 1) {
    bucket.tokens -= 1;
    return 0;
  }
  return std::max(1, static_cast<int>(std::ceil((1 - bucket.tokens) * seconds_per_token_)));
}

}  // namespace zumbra::board
