#pragma once
// A request and its answer as the board's handlers see them, with nothing of the HTTP library
// in them: the connection code fills a Request from what it parsed and writes the Response.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zumbra::board {

struct Request {
  std::string method;  // "GET", "HEAD", "POST", ...
  std::string path;    // percent-decoded, without the query
  std::string query;   // as sent, after the '?'
  // Names in lower case, in the order received; a name may come more than once.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string peer;                  // the connection's address, as text
  std::vector<std::string> matches;  // what the route's placeholders matched

  // The first header of that (lower-case) name, none when absent.
  std::optional<std::string_view> Header(std::string_view name) const;
  // Every header line of that name joined by commas, as one list.
  std::string HeaderList(std::string_view name) const;
  // A query parameter's decoded value, none when absent.
  std::optional<std::string> Param(std::string_view name) const;
};

struct Response {
  int status = 200;
  std::string content_type;
  // Shared, so a cached answer or a static file goes out without a copy.
  std::shared_ptr<const std::string> body = std::make_shared<const std::string>();
  std::vector<std::pair<std::string, std::string>> headers;
  bool close = false;  // end the connection once this is written

  void SetBody(std::string text, std::string type);
  void Set(std::string name, std::string value);
  // The value of a header this answer sets, or none.
  std::optional<std::string_view> Get(std::string_view name) const;
};

// `text` without the spaces and tabs round it.
std::string_view Trimmed(std::string_view text);

// The items of a comma-separated header list, each without the spaces and tabs round it; an
// empty list, or an empty place between commas, is an empty item.
std::vector<std::string_view> ListItems(std::string_view list);

// True when the request's If-None-Match names `etag` (or is "*"), compared weakly.
bool ClientHas(const Request& req, std::string_view etag);

// %XX and '+' (in a query) decoded; none when an escape is malformed.
std::optional<std::string> PercentDecoded(std::string_view text, bool plus_is_space);

// The bytes of `text` fit for one log line: every byte outside printable ASCII, and '%',
// written as %XX, so a path can never start a line of its own or move the terminal.
std::string EscapedForLog(std::string_view text);

}  // namespace zumbra::board
