#pragma once
// Rendered board answers kept in memory, each with the stamp of the boards' version it was
// rendered under and an ETag of its bytes: a read of an unchanged board costs no store call
// and no JSON, and a client that has it already gets 304.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "http_message.h"

namespace zumbra::board {

struct RenderedAnswer {
  std::shared_ptr<const std::string> body;
  std::string etag;  // quoted, as the header carries it
  std::uint64_t stamp = 0;
};

// A strong ETag of `body`: equal bytes, equal tag, in every process.
std::string EtagOf(const std::string& body);

// Writes a kept answer: 304 without a body when the client has it, else the body.
void AnswerKept(const Request& req, Response& res, const RenderedAnswer& answer,
                const std::string& content_type, const char* cache_control);

class BoardCache {
 public:
  // The answer kept for `key` while the boards are still at `stamp`.
  std::optional<RenderedAnswer> Find(const std::string& key, std::uint64_t stamp) const;
  void Keep(const std::string& key, RenderedAnswer answer);

 private:
  // Offsets and limits are the client's to choose; beyond this many kept answers the cache
  // begins again rather than grow.
  static constexpr std::size_t kMaxAnswers = 4096;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, RenderedAnswer> answers_;
};

}  // namespace zumbra::board
