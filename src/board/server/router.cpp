/*
 * Finds a request's route by trying them in the order they were added; the first whose path and
 * method both fit wins. A path that fits under another method is noted and keeps the fallback out,
 * so the caller can tell a wrong method from an unknown path.
 */
#include "router.h"

#include <string_view>

namespace zumbra::board {

namespace {

// Eighteen digits at most stay below 10^18, which fits a signed 64-bit number.
constexpr std::size_t kMaxIdDigits = 18;

// "/a/b" gives "a" and "b", and "/a/" gives "a" and an empty segment, so a trailing slash makes a
// different path. The views point into `path`, which must outlive them.
std::vector<std::string_view> Segments(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t start = 1;  // every path begins with '/'
  for (;;) {
    const auto slash = path.find('/', start);
    segments.push_back(path.substr(start, slash - start));
    if (slash == std::string_view::npos) return segments;
    start = slash + 1;
  }
}

bool IsId(std::string_view text) {
  if (text.empty() || text.size() > kMaxIdDigits) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// One segment against its pattern, adding what a placeholder matched.
bool SegmentMatches(std::string_view pattern, std::string_view segment,
                    std::vector<std::string>& matches) {
  if (pattern == "{name}") {
    if (segment.empty()) return false;
    matches.emplace_back(segment);
    return true;
  }
  if (pattern.starts_with("{id}")) {
    // The 4 is the length of "{id}": for "{id}.zrp" the ending is ".zrp", and "42.zrp" leaves "42"
    // to check.
    const std::string_view ending = pattern.substr(4);
    if (!segment.ends_with(ending)) return false;
    const std::string_view digits = segment.substr(0, segment.size() - ending.size());
    if (!IsId(digits)) return false;
    matches.emplace_back(digits);
    return true;
  }
  return pattern == segment;
}

bool PathMatches(const std::string& pattern, const std::string& path,
                 std::vector<std::string>& matches) {
  const auto wanted = Segments(pattern), given = Segments(path);
  if (wanted.size() != given.size()) return false;
  // An earlier pattern may have failed halfway and left its matches here.
  matches.clear();
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (!SegmentMatches(wanted[i], given[i], matches)) return false;
  }
  return true;
}

}  // namespace

void Router::Add(Route route) {
  routes_.push_back(std::move(route));
}

void Router::Fallback(Route route) {
  fallback_ = std::move(route);
  has_fallback_ = true;
}

Router::Found Router::Find(const std::string& method, const std::string& path,
                           std::vector<std::string>& matches) const {
  const std::string& wanted = method == "HEAD" ? std::string("GET") : method;
  Found found;
  for (const Route& route : routes_) {
    if (!PathMatches(route.pattern, path, matches)) continue;
    if (route.method == wanted) {
      // This points into `routes_`, where a later Add may move the routes, so all of them must be
      // added before the first Find.
      found.route = &route;
      return found;
    }
    found.other_method = true;
  }
  // A route that fitted the path but not the method has left its matches.
  matches.clear();
  if (!found.other_method && has_fallback_ && wanted == "GET") found.route = &fallback_;
  return found;
}

}  // namespace zumbra::board
