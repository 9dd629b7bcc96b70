// The reading loads: one path read over many connections, and many connections held open.

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <stdexcept>

#include "load_client.h"
#include "load_modes.h"

namespace zumbra::bench {

namespace {

using namespace std::chrono_literals;

// The board takes 64 connections from one address: each load keeps well under that, from
// addresses of its own, so that one that has just ended is never counted against the next.
constexpr int kReadBlock = 4;  // 127.4.0.1 on
constexpr std::size_t kReadsPerAddress = 32;
constexpr int kHoldBlock = 5;  // 127.5.0.1 on, and the /healthz reader 127.6.0.1
constexpr std::size_t kHeldPerAddress = 50;
// Connections are opened at this pace, so that the board's listen queue never overflows
// into a retried SYN a second later.
constexpr auto kOpenEvery = 100us;
// Within the board's 5 s for a kept-alive connection to start its next request.
constexpr auto kPingEvery = 3s;
constexpr auto kHealthEvery = 10ms;

Clock::duration Within(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// A wrong answer ends the load: counted as a read it would only make the board look faster.
void Expect(const Answer& answer, unsigned status, const std::string& what) {
  if (answer.result_int() == status) return;
  throw std::runtime_error(what + " answered " + std::to_string(answer.result_int()) +
                           " instead of " + std::to_string(status) + ": " +
                           answer.body().substr(0, 200));
}

net::awaitable<void> Sleep(Clock::time_point until) {
  net::steady_timer timer(co_await net::this_coro::executor, until);
  co_await timer.async_wait(net::use_awaitable);
}

// What one read load's connections share.
struct ReadRun {
  const ReadLoad& load;
  std::string request;
  unsigned status;
  // A paced connection's requests are due at fixed times, and each is timed from when it was
  // due: an answer that comes late also delays the next, and that wait counts.
  Clock::duration every{};
  Clock::time_point start, end;
  Latencies latencies;
  std::atomic<std::size_t> body_bytes{0};

  explicit ReadRun(const ReadLoad& how)
      : load(how),
        request(RequestText("GET", how.path,
                            how.etag.empty() ? std::vector<std::string>{}
                                             : std::vector{"If-None-Match: " + how.etag})),
        status(how.etag.empty() ? 200 : 304) {
    if (how.rate) every = Within(static_cast<double>(how.connections) / *how.rate);
  }

  // Connection c's reads until the end; paced ones start spread over the first interval.
  net::awaitable<void> Read(Connection& connection, std::size_t c) {
    std::vector<double> mine;
    const bool paced = load.rate.has_value();
    auto due = start + every * static_cast<long>(c) / static_cast<long>(load.connections);
    while ((paced ? due : Clock::now()) < end) {
      if (paced) co_await Sleep(due);
      const auto sent = paced ? due : Clock::now();
      const Answer answer = co_await connection.Exchange(request);
      mine.push_back(Seconds(Clock::now() - sent) * 1000);
      Expect(answer, status, load.path);
      body_bytes = answer.body().size();
      due += every;
    }
    latencies.Add(mine);
  }
};

// What the held connections share while they are held.
struct Holding {
  Holding(unsigned short to, std::size_t count, double for_seconds)
      : port(to), connections(count), seconds(for_seconds) {}

  const unsigned short port;
  const std::size_t connections;
  const double seconds;
  const std::string ping = RequestText("GET", "/healthz");
  const Clock::time_point start = Clock::now();
  std::atomic<std::size_t> held{0};
  // Unknown until the last connection is held: it is set then, `seconds` later.
  std::atomic<Clock::time_point> end{Clock::time_point::max()};
  double open_seconds = 0;
  Latencies health;

  // Connection i, opened in its turn and kept until the end.
  net::awaitable<void> Hold(std::size_t i) {
    co_await Sleep(start + kOpenEvery * static_cast<long>(i));
    Connection connection(co_await net::this_coro::executor);
    co_await connection.Open(SourceAddress(kHoldBlock, i, kHeldPerAddress), port);
    Expect(co_await connection.Exchange(ping), 200, "/healthz");
    if (++held == connections) AllHeld();
    // Asked again now and then, or the board would close it as idle.
    for (;;) {
      co_await Sleep(std::min(Clock::now() + kPingEvery, end.load()));
      if (Clock::now() >= end.load()) break;
      Expect(co_await connection.Exchange(ping), 200, "/healthz");
    }
  }

  void AllHeld() {
    open_seconds = Seconds(Clock::now() - start);
    end = Clock::now() + Within(seconds);
    std::cout << nlohmann::json{{"held", connections}, {"open_seconds", open_seconds}}
              << std::endl;
  }

  // Whether the board still answers at once while it holds them all.
  net::awaitable<void> AskHealth() {
    while (held < connections) co_await Sleep(Clock::now() + kHealthEvery);
    Connection connection(co_await net::this_coro::executor);
    co_await connection.Open(SourceAddress(kHoldBlock + 1, 0, 1), port);
    std::vector<double> mine;
    for (auto due = Clock::now(); due < end.load(); due += kHealthEvery) {
      co_await Sleep(due);
      Expect(co_await connection.Exchange(ping), 200, "/healthz");
      mine.push_back(Seconds(Clock::now() - due) * 1000);
    }
    health.Add(mine);
  }
};

}  // namespace

nlohmann::json Reads(const ReadLoad& load) {
  RaiseDescriptorLimit(load.connections + 64);
  Loops loops(ClientThreads());
  std::vector<std::unique_ptr<Connection>> connections;
  std::vector<net::io_context*> homes;
  for (std::size_t c = 0; c < load.connections; ++c) {
    homes.push_back(&loops.Next());
    connections.push_back(std::make_unique<Connection>(homes.back()->get_executor()));
    loops.Spawn(*homes.back(), [&, c]() -> net::awaitable<void> {
      co_await connections[c]->Open(SourceAddress(kReadBlock, c, kReadsPerAddress), load.port);
    });
  }
  loops.Run();  // every connection open before the clock starts
  ReadRun run(load);
  run.start = Clock::now();
  run.end = run.start + Within(load.seconds);
  for (std::size_t c = 0; c < load.connections; ++c)
    loops.Spawn(*homes[c], [&, c] { return run.Read(*connections[c], c); });
  loops.Run();
  const double elapsed = Seconds(Clock::now() - run.start);
  return {{"requests", run.latencies.Count()},
          {"per_second", static_cast<double>(run.latencies.Count()) / elapsed},
          {"p50_ms", run.latencies.At(0.50)},
          {"p99_ms", run.latencies.At(0.99)},
          {"status", run.status},
          {"body_bytes", run.body_bytes.load()}};
}

nlohmann::json Hold(unsigned short port, std::size_t connections, double seconds) {
  if (seconds < 3) throw std::runtime_error("hold for 3 s at least, a kept-alive round");
  RaiseDescriptorLimit(connections + 64);
  Loops loops(ClientThreads());
  Holding holding(port, connections, seconds);
  for (std::size_t i = 0; i < connections; ++i)
    loops.Spawn(loops.Next(), [&, i] { return holding.Hold(i); });
  loops.Spawn(loops.Next(), [&] { return holding.AskHealth(); });
  loops.Run();
  return {{"held", holding.held.load()},
          {"open_seconds", holding.open_seconds},
          {"healthz", holding.health.Count()},
          {"healthz_p50_ms", holding.health.At(0.50)},
          {"healthz_p99_ms", holding.health.At(0.99)},
          {"healthz_max_ms", holding.health.At(1.0)}};
}

}  // namespace zumbra::bench
