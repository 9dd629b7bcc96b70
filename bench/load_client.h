#pragma once
// What the board's load client is made of: a few threads, each turning an Asio loop of its
// own that many connections share; connections from chosen loopback addresses to the board on
// 127.0.0.1, one HTTP/1.1 exchange at a time on each (C++20 coroutines); and the figures.

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zumbra::bench {

namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using Answer = http::response<http::string_body>;

double Seconds(Clock::duration d);
// As many threads as the board's I/O threads at most: the client must not take the cores of
// the server it measures.
unsigned ClientThreads();
double Percentile(std::vector<double> values, double p);

// The descriptors' soft limit raised to the hard one; fails when that leaves fewer than
// `needed`.
void RaiseDescriptorLimit(std::size_t needed);

// The loopback address connection `n` sends from: the board counts connections per address,
// so `per_address` of them share one, from 127.BLOCK.0.1 on (Linux routes all of 127/8 to lo).
net::ip::address_v4 SourceAddress(int block, std::size_t n, std::size_t per_address);

// The bytes of a request; `headers` are whole lines without their CRLF.
std::string RequestText(const std::string& method, const std::string& path,
                        const std::vector<std::string>& headers = {},
                        const std::string& body = "");

// One keep-alive connection to the board.
class Connection {
 public:
  explicit Connection(const net::any_io_executor& executor) : socket_(executor) {}

  // Connects, or connects again after the board said it closes.
  net::awaitable<void> Open(net::ip::address_v4 from, unsigned short port);
  // Sends `request` and reads the whole answer; throws on a broken connection.
  net::awaitable<Answer> Exchange(const std::string& request);

 private:
  tcp::socket socket_;
  boost::beast::flat_buffer buffer_;
};

// Threads that each run a loop of their own until the work spawned on it is done. The first
// error a coroutine throws stops every loop, and Run raises it.
class Loops {
 public:
  explicit Loops(unsigned threads);

  // The loops in turn, so that connections spread evenly over the threads.
  net::io_context& Next();
  void Spawn(net::io_context& loop, std::function<net::awaitable<void>()> task);
  // Runs every loop until its work is done; may be called again for more work.
  void Run();

 private:
  std::vector<std::unique_ptr<net::io_context>> loops_;
  std::size_t next_ = 0;
  std::mutex mutex_;
  std::exception_ptr error_;
};

// Latencies gathered from many connections, each adding its own when it is done.
class Latencies {
 public:
  void Add(const std::vector<double>& mine);
  std::size_t Count() const { return all_.size(); }
  double At(double p) const { return Percentile(all_, p); }

 private:
  std::mutex mutex_;
  std::vector<double> all_;
};

}  // namespace zumbra::bench
