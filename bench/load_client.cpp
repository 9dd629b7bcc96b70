/*
 * Turns coroutines into load on the board. Work is spawned on Asio loops and starts when Run gives
 * each loop a thread; Run then joins them all. A connection has to be opened before it exchanges
 * anything. A failed step throws out of its coroutine, and the loops keep the first such error for
 * Run to throw again in the caller's thread.
 */
#include "load_client.h"

#include <netinet/in.h>
#include <sys/resource.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace zumbra::bench {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

unsigned ClientThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

// Picks the nearest rank, in a copy because nth_element reorders its input. With 10 values, p =
// 0.99 gives 0.99 * 9 + 0.5 = 9.41, so index 9, the largest; p must lie from 0 to 1.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
  return values[at];
}

void RaiseDescriptorLimit(std::size_t needed) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) throw std::runtime_error("getrlimit failed");
  limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) throw std::runtime_error("setrlimit failed");
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed) {
    throw std::runtime_error("only " + std::to_string(limit.rlim_cur) +
                             " file descriptors may be open (ulimit -Hn), " +
                             std::to_string(needed) + " needed");
  }
}

net::ip::address_v4 SourceAddress(int block, std::size_t n, std::size_t per_address) {
  const std::size_t address = n / per_address;
  // Keeps the third byte in 0 to 249 and the last in 1 to 250. With block 5 and 50 per address,
  // connection 12500 gets address 250 and sends from 127.5.1.1.
  if (address >= 250 * 250) throw std::runtime_error("too many loopback addresses");
  const std::uint32_t bytes = (127u << 24) | (static_cast<std::uint32_t>(block) << 16) |
                              (static_cast<std::uint32_t>(address / 250) << 8) |
                              static_cast<std::uint32_t>(1 + address % 250);
  return net::ip::address_v4(bytes);
}

std::string RequestText(const std::string& method, const std::string& path,
                        const std::vector<std::string>& headers, const std::string& body) {
  std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (const auto& header : headers) text += header + "\r\n";
  if (!body.empty()) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return text + "\r\n" + body;
}

net::awaitable<void> Connection::Open(net::ip::address_v4 from, unsigned short port) {
  if (socket_.is_open()) socket_.close();
  // Bytes left from the old connection would be read as the start of the next answer.
  buffer_.clear();
  socket_.open(tcp::v4());
  // The port is chosen at connect, by the whole four-tuple: thousands of connections from
  // one address do not run out of ports.
  socket_.set_option(net::detail::socket_option::boolean<IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT>(true));
  socket_.bind(tcp::endpoint(from, 0));
  boost::system::error_code error;
  co_await socket_.async_connect(tcp::endpoint(net::ip::address_v4::loopback(), port),
                                 net::redirect_error(net::use_awaitable, error));
  if (error) {
    throw std::runtime_error("cannot connect from " + from.to_string() + " to 127.0.0.1:" +
                             std::to_string(port) + ": " + error.message());
  }
  socket_.set_option(tcp::no_delay(true));
}

// `request` is held by reference, so the caller keeps it alive until the answer is in. Bytes read
// past one answer stay in buffer_ for the next.
net::awaitable<Answer> Connection::Exchange(const std::string& request) {
  boost::system::error_code error;
  co_await net::async_write(socket_, net::buffer(request),
                            net::redirect_error(net::use_awaitable, error));
  Answer answer;
  if (!error) {
    co_await http::async_read(socket_, buffer_, answer,
                              net::redirect_error(net::use_awaitable, error));
  }
  if (error) throw std::runtime_error("the board's connection broke: " + error.message());
  co_return answer;
}

Loops::Loops(unsigned threads) {
  // At least one loop, or Next would index an empty vector and take a remainder by zero.
  for (unsigned i = 0; i < std::max(1u, threads); ++i)
    loops_.push_back(std::make_unique<net::io_context>(1));
}

net::io_context& Loops::Next() {
  net::io_context& loop = *loops_[next_];
  next_ = (next_ + 1) % loops_.size();
  return loop;
}

void Loops::Spawn(net::io_context& loop, std::function<net::awaitable<void>()> task) {
  // Runs on the loop's own thread, so failures from two loops can meet here; hence the lock.
  net::co_spawn(loop, std::move(task), [this](std::exception_ptr error) {
    if (!error) return;
    std::lock_guard lock(mutex_);
    if (!error_) error_ = error;
    // The rest may wait for what the failed one would have done: the load ends here.
    for (auto& each : loops_) each->stop();
  });
}

void Loops::Run() {
  std::vector<std::thread> threads;
  for (auto& loop : loops_) {
    // A loop that ran out of work stays stopped: without this a second Run would return at once.
    loop->restart();
    threads.emplace_back([&loop] { loop->run(); });
  }
  for (auto& thread : threads) thread.join();
  if (error_) std::rethrow_exception(error_);
}

void Latencies::Add(const std::vector<double>& mine) {
  // Connections on different threads may add at once. Count and At take no lock, so they are for
  // after Run.
  std::lock_guard lock(mutex_);
  all_.insert(all_.end(), mine.begin(), mine.end());
}

}  // namespace zumbra::bench
