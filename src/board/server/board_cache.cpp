/*
 * Keeps rendered answers by key under a mutex, hands one out only while its stamp equals the
 * caller's, and writes it with its ETag, or as a 304 without a body when the client already has
 * it.
 */
#include "board_cache.h"

#include "crypto.h"

namespace zumbra::board {

std::string EtagOf(const std::string& body) {
  return "\"" + Sha256Hex(body).substr(0, 24) + "\"";
}

void AnswerKept(const Request& req, Response& res, const RenderedAnswer& answer,
                const std::string& content_type, const char* cache_control) {
  res.Set("ETag", answer.etag);
  res.Set("Cache-Control", cache_control);
  res.content_type = content_type;
  if (ClientHas(req, answer.etag)) {
    res.status = 304;
    return;
  }
  res.status = 200;
  res.body = answer.body;
}

std::optional<RenderedAnswer> BoardCache::Find(const std::string& key,
                                               std::uint64_t stamp) const {
  std::lock_guard lock(mutex_);
  const auto found = answers_.find(key);
  if (found == answers_.end() || found->second.stamp != stamp) return std::nullopt;
  return found->second;
}

void BoardCache::Keep(const std::string& key, RenderedAnswer answer) {
  std::lock_guard lock(mutex_);
  // Replacing a key already held adds no entry, so only a new key at the limit empties the map.
  if (answers_.size() >= kMaxAnswers && !answers_.contains(key)) answers_.clear();
  answers_[key] = std::move(answer);
}

}  // namespace zumbra::board
