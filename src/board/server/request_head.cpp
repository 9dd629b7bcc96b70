/*
 * Checks a request's head step by step, and the first check that fails decides the status and
 * message. The text for the log is made before any check, so a refused request has it too. `path`
 * and `query` are filled only when everything has passed.
 */
#include "request_head.h"

#include <algorithm>
#include <string_view>

#include "http_message.h"

namespace zumbra::board {

namespace http = boost::beast::http;

namespace {

bool HoldsControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, the bytes of UTF-8 letters are negative and would pass for control
    // characters without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

CheckedHead Refused(CheckedHead checked, int status, std::string message) {
  checked.refusal = HeadRefusal{status, std::move(message)};
  return checked;
}

}  // namespace

CheckedHead CheckHead(const http::request_header<>& head, bool chunked,
                      std::optional<std::uint64_t> content_length) {
  const std::string_view target = head.target();
  const auto question = target.find('?');
  const std::string_view raw_path = target.substr(0, question);
  const auto path = PercentDecoded(raw_path, false);
  CheckedHead checked;
  // A path whose escapes cannot be decoded is logged as it was sent.
  checked.logged_as =
      EscapedForLog(head.method_string()) + " " + EscapedForLog(path ? *path : raw_path);
  if (!target.starts_with('/') || !path) {
    return Refused(std::move(checked), 400, "the request's path is malformed");
  }
  // Looking at the decoded path catches "%0A" as well as a raw byte.
  if (HoldsControl(*path)) {
    return Refused(std::move(checked), 400, "the request's path holds a control character");
  }
  // Two Content-Length lines that agree are still two: a proxy before the board might have
  // believed another one.
  const auto lengths = head.count(http::field::content_length);
  // The comma finds several lengths put on one line, as "5, 5".
  if (lengths > 1 || (lengths == 1 && head[http::field::content_length].find(',') !=
                                          std::string_view::npos)) {
    return Refused(std::move(checked), 400,
                   "the request gives its length more than once or wrongly");
  }
  const bool sends_body = head.method() == http::verb::post || head.method() == http::verb::put ||
                          head.method() == http::verb::patch;
  // A body of no declared length could grow without end; it is refused unread.
  if (chunked || (sends_body && !content_length)) {
    return Refused(std::move(checked), 411, "send the body with its Content-Length");
  }
  checked.path = *path;
  if (question != std::string_view::npos) checked.query = target.substr(question + 1);
  return checked;
}

}  // namespace zumbra::board
