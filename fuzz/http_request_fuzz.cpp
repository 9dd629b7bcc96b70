// Any bytes as what a client sends the board: read by the parser with the board's limits, then
// the head's checks, the route it reaches, its query's numbers and the codings and tags it
// names. None of it may crash, read out of bounds or take long, whatever the bytes.

#include <boost/asio/buffer.hpp>
#include <boost/beast/http.hpp>

#include <cstdint>

#include "board/server/compression.h"
#include "board/server/http_limits.h"
#include "board/server/http_message.h"
#include "board/server/request_head.h"
#include "board/server/router.h"

namespace {

namespace http = boost::beast::http;
using namespace zumbra::board;

// The board's own route patterns.
const Router& BoardRoutes() {
  static const Router router = [] {
    Router routes;
    for (const auto& [method, pattern] :
         {std::pair{"POST", "/api/v1/players"}, {"PUT", "/api/v1/players/{id}"},
          {"POST", "/api/v1/submissions"}, {"GET", "/api/v1/submissions/{id}"},
          {"GET", "/api/v1/boards"}, {"GET", "/api/v1/boards/{name}"},
          {"GET", "/api/v1/boards/{name}/around/{id}"}, {"GET", "/api/v1/replays/{id}.zrp"},
          {"GET", "/healthz"}}) {
      routes.Add({method, pattern, pattern, Runs::OnIoThread, {}, {}});
    }
    routes.Fallback({"GET", "", "static", Runs::OnIoThread, {}, {}});
    return routes;
  }();
  return router;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  http::request_parser<http::string_body> parser;
  parser.header_limit(kMaxHeadBytes);
  parser.body_limit(kMaxBodyBytes);
  parser.eager(true);
  boost::beast::error_code error;
  parser.put(boost::asio::buffer(data, size), error);
  if (!parser.is_header_done()) return 0;
  const auto length = parser.content_length();
  CheckedHead checked = CheckHead(parser.get(), parser.chunked(),
                                  length ? std::optional<std::uint64_t>(*length) : std::nullopt);
  if (checked.refusal) return 0;
  Request req;
  req.method = std::string(parser.get().method_string());
  req.path = std::move(checked.path);
  req.query = std::move(checked.query);
  for (const auto& field : parser.get()) {
    req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  BoardRoutes().Find(req.method, req.path, req.matches);
  for (const char* name : {"limit", "offset", "replay"}) req.Param(name);
  ChosenEncoding(req.HeaderList("Accept-Encoding"), true, true);
  ClientHas(req, "\"0123456789abcdef01234567\"");
  return 0;
}
