/*
 * Fills in the API's answers and reads the numbers in its requests. Refusals build on each other:
 * FailRetry calls Fail, which calls Reply, and each adds its header once the body is set.
 */
#include "replies.h"

#include <charconv>

namespace zumbra::board {

void Reply(Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  // A stored reason may quote bytes of a replay that are not UTF-8; they are shown replaced.
  res.SetBody(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
              "application/json");
}

void Fail(Response& res, int status, const std::string& message) {
  Reply(res, status, {{"error", message}});
  res.Set("Cache-Control", kNoStore);
}

void FailRetry(Response& res, int status, const std::string& message, int seconds) {
  Fail(res, status, message);
  res.Set("Retry-After", std::to_string(seconds));
}

std::optional<std::int64_t> WholeNumber(const std::string& text, std::int64_t min,
                                        std::int64_t max) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars skips no spaces and takes no "+", and a number too large for 64 bits is an error.
  // `stop` must reach the end, so "12a" gives nothing.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

}  // namespace zumbra::board
