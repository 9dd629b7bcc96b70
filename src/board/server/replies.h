#pragma once
// How every answer of the API is written: JSON with its status, and errors as
// {"error": "..."} so a client never has to guess the shape of a refusal.

#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zumbra::board {

void Reply(httplib::Response& res, int status, const nlohmann::json& body);
void Fail(httplib::Response& res, int status, const std::string& message);
// A refusal that the client may try again after `seconds`.
void FailRetry(httplib::Response& res, int status, const std::string& message, int seconds);

// The number in a path's match or a query, when it is whole and within min..max.
std::optional<std::int64_t> WholeNumber(const std::string& text, std::int64_t min,
                                        std::int64_t max);

}  // namespace zumbra::board
