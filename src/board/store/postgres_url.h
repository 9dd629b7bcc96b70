#pragma once
// The limits the board puts on its PostgreSQL connections, so that a database that is away
// makes a call fail within seconds instead of holding the call's thread forever.

#include <string>

namespace zumbra::board {

// `url` with a connect timeout and TCP keepalives added as query parameters, each unless the
// URL (or libpq's environment variable for it) gives it already. Raises std::runtime_error
// when libpq cannot read the URL.
std::string WithConnectionLimits(const std::string& url);

}  // namespace zumbra::board
