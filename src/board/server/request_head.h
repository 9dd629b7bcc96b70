#pragma once
// What a request's head must be before its body is read or it reaches a route: a path of
// origin form whose escapes are whole and that holds no control character once decoded, one
// Content-Length of one number, and a declared length for any body.

#include <boost/beast/http/message.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace zumbra::board {

struct HeadRefusal {
  int status = 400;
  std::string message;
};

struct CheckedHead {
  std::string logged_as;  // "METHOD PATH" escaped for the log, whatever else holds
  std::optional<HeadRefusal> refusal;
  std::string path;   // decoded, when not refused
  std::string query;  // as sent
};

// `chunked` and `content_length` as the parser read them.
CheckedHead CheckHead(const boost::beast::http::request_header<>& head, bool chunked,
                      std::optional<std::uint64_t> content_length);

}  // namespace zumbra::board
