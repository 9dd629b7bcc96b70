#include "board_cache.h"

#include <string_view>

#include "crypto.h"

namespace zumbra::board {

namespace {

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string EtagOf(const std::string& body) {
  return "\"" + Sha256Hex(body).substr(0, 24) + "\"";
}

bool ClientHas(const Request& req, const std::string& etag) {
  const std::string list = req.HeaderList("if-none-match");
  std::string_view rest = list;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    std::string_view tag = Trimmed(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (tag == "*") return true;
    // If-None-Match compares weakly: W/"x" names the same bytes as "x".
    if (tag.starts_with("W/")) tag.remove_prefix(2);
    if (tag == etag) return true;
  }
  return false;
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
  if (answers_.size() >= kMaxAnswers && !answers_.contains(key)) answers_.clear();
  answers_[key] = std::move(answer);
}

}  // namespace zumbra::board
