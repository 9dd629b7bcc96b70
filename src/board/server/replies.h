#pragma once
// How every answer of the API is written: JSON with its status, and errors as
// {"error": "..."} so a client never has to guess the shape of a refusal.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "http_message.h"

namespace zumbra::board {

// How long a client or a proxy may keep an answer.
inline constexpr const char* kNoStore = "no-store";
inline constexpr const char* kBoardLifetime = "public, max-age=5";
inline constexpr const char* kForever = "public, max-age=31536000, immutable";

void Reply(Response& res, int status, const nlohmann::json& body);
// Refusals are never kept by a cache: the next try may well succeed.
void Fail(Response& res, int status, const std::string& message);
// A refusal that the client may try again after `seconds`.
void FailRetry(Response& res, int status, const std::string& message, int seconds);

// The number in a path's match or a query, when it is whole and within min..max.
std::optional<std::int64_t> WholeNumber(const std::string& text, std::int64_t min,
                                        std::int64_t max);

}  // namespace zumbra::board
