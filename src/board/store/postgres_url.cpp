#include "board/store/postgres_url.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <set>
#include <stdexcept>

namespace zumbra::board {
namespace {

struct Limit {
  const char* keyword;
  const char* value;
};

// connect_timeout: a server that takes the connection but never answers fails the connect
// after 2 s. Keepalives: while a call waits for a reply, the kernel asks the idle peer after
// 5 s and every 2 s after, and three unanswered questions break the connection, so a server
// whose host vanished (powered off, network cut) is given up within 11 s; the peer's kernel
// answers them however long a query runs, so a slow query is never cut, which a statement
// timeout would do while never firing on a server too dead to enforce it. tcp_user_timeout
// does the same for a request sent and never acknowledged, which keepalives leave alone.
// A Unix socket ignores the last four: a local server that dies closes it at once.
constexpr Limit kLimits[] = {
    {"connect_timeout", "2"},     {"keepalives", "1"},       {"keepalives_idle", "5"},
    {"keepalives_interval", "2"}, {"keepalives_count", "3"}, {"tcp_user_timeout", "10000"},
};

// The parameters the operator chose: in the URL, or in libpq's environment variables.
std::set<std::string> GivenParameters(const std::string& url) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
  if (options == nullptr) {
    std::string message = error != nullptr ? error : "out of memory";
    PQfreemem(error);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    throw std::runtime_error("not a PostgreSQL URL libpq can read: " + message);
  }
  std::set<std::string> given;
  for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
    if (option->val != nullptr ||
        (option->envvar != nullptr && std::getenv(option->envvar) != nullptr)) {
      given.insert(option->keyword);
    }
  }
  PQconninfoFree(options);
  return given;
}

}  // namespace

std::string WithConnectionLimits(const std::string& url) {
  const std::set<std::string> given = GivenParameters(url);
  std::string limited = url;
  for (const Limit& limit : kLimits) {
    if (given.contains(limit.keyword)) continue;
    if (limited.find('?') == std::string::npos) {
      limited += '?';
    } else if (limited.back() != '?' && limited.back() != '&') {
      limited += '&';
    }
    limited += std::string(limit.keyword) + "=" + limit.value;
  }
  return limited;
}

}  // namespace zumbra::board
