#pragma once
// One client's connection: reads a request at a time within the deadlines and limits of
// http_limits.h, hands it to its route, and writes the answer. A connection costs memory
// only: every wait is asynchronous on the I/O threads, and handlers that need the store run
// on threads of their own.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "board_log.h"
#include "connection_limits.h"
#include "http_message.h"
#include "memory_budget.h"
#include "metrics.h"
#include "router.h"

namespace zumbra::board {

// What every connection shares.
struct ServerContext {
  Router& router;
  Metrics& metrics;
  boost::asio::thread_pool& store_threads;
  MemoryBudget& memory;
  RequestLogging logging = RequestLogging::All;
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(boost::asio::ip::tcp::socket socket, ServerContext& context, ConnectionSlot slot);
  void Start();

 private:
  using Clock = std::chrono::steady_clock;
  using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;
  using Message = boost::beast::http::response<boost::beast::http::span_body<const char>>;

  void AwaitNext();
  void ReadHead(Clock::time_point deadline);
  void OnHead(boost::beast::error_code error);
  // The reason to refuse a head before its body is read: none when it may go on.
  bool RefusedHead();
  void ReadBody();
  void OnBody(boost::beast::error_code error);
  void Answer();
  void Run(const Route& route);
  void Send(Response res);
  void OnSent(boost::beast::error_code error, bool keep_alive);
  // Answers and closes without reading any further.
  void Refuse(int status, const std::string& message, int retry_after = 0);
  // Sets the bytes aside that `bytes` will hold; false with the refusal written when the
  // client, or the board, holds too much already.
  bool Hold(HeldBytes& held, std::size_t bytes, Response* answer);
  void Log(int status) const;
  void LingerAndClose();
  void DrainUntilClosed(Clock::time_point deadline);

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  ServerContext& context_;
  ConnectionSlot slot_;
  std::string peer_;
  std::optional<Parser> parser_;
  Request request_;
  std::string logged_as_;  // "METHOD PATH", or "(unreadable request)" before a head is read
  std::string route_name_;
  Clock::time_point started_;
  bool head_only_ = false;
  bool keep_alive_ = true;
  std::shared_ptr<const std::string> sending_;  // the body being written
  HeldBytes held_body_, held_answer_;
  std::optional<Message> message_;
};

}  // namespace zumbra::board
