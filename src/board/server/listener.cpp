#include "listener.h"

#include <boost/asio/strand.hpp>

#include <stdexcept>

#include "board_log.h"

namespace zumbra::board {

namespace net = boost::asio;

namespace {

// When the process is out of descriptors, accepting again at once would only spin.
constexpr auto kBackoff = std::chrono::milliseconds(50);
constexpr int kBacklog = 4096;

}  // namespace

Listener::Listener(net::io_context& io, const std::string& host, int port, ServerContext& context,
                   ConnectionLimits& limits)
    : io_(io), acceptor_(io), backoff_(io), context_(context), limits_(limits) {
  const std::string where = host + ":" + std::to_string(port);
  boost::system::error_code error;
  const auto address = net::ip::make_address(host, error);
  if (error) throw std::runtime_error("cannot listen on " + where + ": not an IP address");
  const net::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  acceptor_.open(endpoint.protocol(), error);
  if (!error) acceptor_.set_option(net::socket_base::reuse_address(true), error);
  if (!error) acceptor_.bind(endpoint, error);
  if (!error) acceptor_.listen(kBacklog, error);
  if (error) throw std::runtime_error("cannot listen on " + where + ": " + error.message());
  port_ = acceptor_.local_endpoint().port();
}

void Listener::Start() {
  Accept();
}

void Listener::Stop() {
  net::post(acceptor_.get_executor(), [self = shared_from_this()] {
    boost::system::error_code ignored;
    self->acceptor_.close(ignored);
    self->backoff_.cancel();
  });
}

void Listener::Accept() {
  acceptor_.async_accept(net::make_strand(io_),
                         [self = shared_from_this()](boost::beast::error_code error,
                                                     net::ip::tcp::socket socket) {
                           self->OnAccept(error, std::move(socket));
                         });
}

void Listener::OnAccept(boost::beast::error_code error, net::ip::tcp::socket socket) {
  if (error == net::error::operation_aborted || !acceptor_.is_open()) return;
  if (error) {
    LogLine("zumbra-board: cannot take a connection: " + error.message());
    backoff_.expires_after(kBackoff);
    backoff_.async_wait([self = shared_from_this()](boost::beast::error_code waited) {
      if (!waited) self->Accept();
    });
    return;
  }
  boost::system::error_code unknown;
  const auto peer = socket.remote_endpoint(unknown);
  ConnectionSlot slot;
  const auto verdict = unknown ? ConnectionLimits::Verdict::Total
                               : limits_.Admit(peer.address(), slot);
  if (verdict == ConnectionLimits::Verdict::Admitted) {
    std::make_shared<Connection>(std::move(socket), context_, std::move(slot))->Start();
  } else {
    context_.metrics.CountConnection(verdict == ConnectionLimits::Verdict::PerClient
                                         ? "refused_per_client"
                                         : "refused_total");
    // Closed at once: the client learns now, and its place is free for another.
    socket.close(unknown);
  }
  Accept();
}

}  // namespace zumbra::board
