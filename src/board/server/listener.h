#pragma once
// Takes the board's connections: each gets a place under the connection limits or is closed
// at once, never queued behind the others.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <memory>
#include <string>

#include "connection.h"
#include "connection_limits.h"

namespace zumbra::board {

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  // Raises std::runtime_error when the address cannot be listened on.
  Listener(boost::asio::io_context& io, const std::string& host, int port, ServerContext& context,
           ConnectionLimits& limits);
  int Port() const { return port_; }
  void Start();
  void Stop();

 private:
  void Accept();
  void OnAccept(boost::beast::error_code error, boost::asio::ip::tcp::socket socket);

  boost::asio::io_context& io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer backoff_;
  ServerContext& context_;
  ConnectionLimits& limits_;
  int port_ = 0;
};

}  // namespace zumbra::board
