#pragma once
// The board's log on stderr: one line per write, whole even when threads write at once, each
// begun with its time (RFC 3339, UTC, milliseconds) unless stderr is journald's, which keeps
// the time itself.

#include <string>
#include <string_view>

namespace zumbra::board {

// Which requests get a line: all, those answered 400 or above, or none.
enum class RequestLogging { All, Errors, None };

// From "all", "errors" or "none"; throws std::invalid_argument on anything else.
RequestLogging RequestLoggingFrom(const std::string& text);

void LogLine(std::string_view text);

// "2027-01-05T12:34:56.789Z" for now.
std::string Rfc3339Now();

}  // namespace zumbra::board
