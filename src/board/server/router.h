#pragma once
// Which handler answers a request: routes by method and path pattern, matched segment by
// segment. "{id}" is a whole number of 1 to 18 digits (and may carry a fixed ending, as
// "{id}.zrp"), "{name}" any one non-empty segment; HEAD takes the GET routes.

#include <functional>
#include <string>
#include <vector>

#include "http_message.h"

namespace zumbra::board {

using Handler = std::function<void(const Request&, Response&)>;
// Answers from memory when it can (true); false sends the request on to the route's handler.
using FastHandler = std::function<bool(const Request&, Response&)>;

// Where a handler runs: the I/O threads must never wait for the store or the disk.
enum class Runs { OnIoThread, OnStoreThread };

struct Route {
  std::string method;
  std::string pattern;
  std::string name;  // the route as metrics count it: the pattern, or "static"
  Runs runs = Runs::OnStoreThread;
  Handler handler;
  FastHandler fast;  // tried first on the I/O thread, when set
};

class Router {
 public:
  void Add(Route route);
  // The route for anything no other route matched (GET and HEAD only).
  void Fallback(Route route);

  struct Found {
    const Route* route = nullptr;  // none: nothing at that path
    bool other_method = false;     // the path is known, for other methods
  };
  // Fills `matches` with what the placeholders matched.
  Found Find(const std::string& method, const std::string& path,
             std::vector<std::string>& matches) const;

 private:
  std::vector<Route> routes_;
  Route fallback_;
  bool has_fallback_ = false;
};

}  // namespace zumbra::board
