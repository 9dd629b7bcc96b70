#include "rate_limit.h"

#include <algorithm>
#include <cmath>

namespace zumbra::board {

RateLimit::RateLimit(double burst, double seconds_per_token, std::size_t max_keys)
    : burst_(burst), seconds_per_token_(seconds_per_token), max_keys_(max_keys) {}

int RateLimit::Take(const std::string& key, double now) {
  std::lock_guard lock(mutex_);
  auto found = buckets_.find(key);
  if (found == buckets_.end()) {
    if (buckets_.size() >= max_keys_) MakeRoom(now);
    found = buckets_.emplace(key, Bucket{burst_, now}).first;
  }
  Bucket& bucket = found->second;
  bucket.tokens = std::min(burst_, bucket.tokens + (now - bucket.updated) / seconds_per_token_);
  bucket.updated = now;
  if (bucket.tokens >= 1) {
    bucket.tokens -= 1;
    return 0;
  }
  return std::max(1, static_cast<int>(std::ceil((1 - bucket.tokens) * seconds_per_token_)));
}

// A bucket that has filled again says nothing a new one would not, so those go first; when
// every key is busy, the one idle longest goes.
void RateLimit::MakeRoom(double now) {
  std::erase_if(buckets_, [&](const auto& entry) {
    const Bucket& bucket = entry.second;
    return bucket.tokens + (now - bucket.updated) / seconds_per_token_ >= burst_;
  });
  if (buckets_.size() < max_keys_) return;
  const auto oldest = std::min_element(
      buckets_.begin(), buckets_.end(),
      [](const auto& a, const auto& b) { return a.second.updated < b.second.updated; });
  buckets_.erase(oldest);
}

}  // namespace zumbra::board
