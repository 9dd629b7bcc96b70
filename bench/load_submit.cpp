// The judging load: games posted and followed to their verdicts, as a crowd of players would.

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <atomic>
#include <stdexcept>

#include "load_client.h"
#include "load_modes.h"

namespace zumbra::bench {

namespace {

using namespace std::chrono_literals;

// Each connection from an address of its own, 127.3.0.1 on, so that each stays within the
// board's burst of submissions for one address.
constexpr int kSubmitBlock = 3;
constexpr auto kPoll = 10ms;
constexpr auto kComeBack = 20ms;
constexpr int kMaxAttempts = 1000;

net::awaitable<void> Pause(Clock::duration how_long) {
  net::steady_timer timer(co_await net::this_coro::executor, how_long);
  co_await timer.async_wait(net::use_awaitable);
}

struct Submitter {
  Connection connection;
  net::ip::address_v4 from;
  unsigned short port;

  // Posts one replay until the board takes it (a full queue or a rate limit says when to
  // come back) and returns its id.
  net::awaitable<long> Post(const std::string& token, const std::string& replay) {
    const std::string request = RequestText(
        "POST", "/api/v1/submissions",
        {"Authorization: Bearer " + token, "Content-Type: text/plain"}, replay);
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
      const Answer answer = co_await connection.Exchange(request);
      if (answer.result_int() == 202)
        co_return nlohmann::json::parse(answer.body()).at("id").get<long>();
      if (answer.result_int() != 429 && answer.result_int() != 503)
        throw std::runtime_error("a submission answered " + std::to_string(answer.result_int()) +
                                 " " + answer.body());
      // A refusal before the body was read closes the connection.
      if (!answer.keep_alive()) co_await connection.Open(from, port);
      co_await Pause(kComeBack);
    }
    throw std::runtime_error("a submission never taken");
  }

  net::awaitable<std::string> Verdict(long id) {
    const std::string request = RequestText("GET", "/api/v1/submissions/" + std::to_string(id));
    for (;;) {
      const Answer answer = co_await connection.Exchange(request);
      if (answer.result_int() != 200)
        throw std::runtime_error("a verdict answered " + std::to_string(answer.result_int()));
      auto status = nlohmann::json::parse(answer.body()).at("status").get<std::string>();
      if (status != "pending") co_return status;
      co_await Pause(kPoll);
    }
  }
};

}  // namespace

nlohmann::json Submit(unsigned short port, std::size_t connections,
                      const std::vector<std::string>& tokens,
                      const std::vector<std::string>& replays) {
  if (tokens.empty()) throw std::runtime_error("no players' tokens");
  Loops loops(ClientThreads());
  Latencies latencies;
  std::atomic<std::size_t> next{0};
  std::atomic<long> accepted{0};
  const auto start = Clock::now();
  for (std::size_t c = 0; c < connections; ++c) {
    loops.Spawn(loops.Next(), [&, c]() -> net::awaitable<void> {
      Submitter submitter{Connection(co_await net::this_coro::executor),
                          SourceAddress(kSubmitBlock, c, 1), port};
      co_await submitter.connection.Open(submitter.from, port);
      std::vector<double> mine;
      for (std::size_t i; (i = next++) < replays.size();) {
        const auto sent = Clock::now();
        const long id = co_await submitter.Post(tokens[i % tokens.size()], replays[i]);
        if (co_await submitter.Verdict(id) == "accepted") ++accepted;
        mine.push_back(Seconds(Clock::now() - sent));
      }
      latencies.Add(mine);
    });
  }
  loops.Run();
  const double elapsed = Seconds(Clock::now() - start);
  return {{"submissions", replays.size()},
          {"accepted", accepted.load()},
          {"per_second", static_cast<double>(replays.size()) / elapsed},
          {"p50_s", latencies.At(0.50)},
          {"p99_s", latencies.At(0.99)}};
}

}  // namespace zumbra::bench
