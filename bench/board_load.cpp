// The score board's load client for bench/board-load: many keep-alive connections to one
// zumbra-board on 127.0.0.1, each timing its own requests, the figures printed as one JSON
// object.
//   zumbra-board-load reads PORT PATH CONNECTIONS SECONDS
//     GETs PATH again and again: requests per second, p50 and p99 in milliseconds.
//   zumbra-board-load submit PORT CONNECTIONS TOKENS_FILE REPLAY...
//     Each connection posts the next replay (replay i with line i of TOKENS_FILE, "ID:TOKEN",
//     taken round) and polls it until its verdict: verdicts per second, p50 and p99 seconds
//     from the post to the verdict. Connection c sends from 127.0.3.(c + 1), so that each
//     stays within the board's burst for one address, as a crowd of players would.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Percentile(std::vector<double> sorted, double p) {
  if (sorted.empty()) return 0;
  std::sort(sorted.begin(), sorted.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[at];
}

constexpr auto kPoll = std::chrono::milliseconds(10);

// A keep-alive client; from `source` when given (a loopback address other than 127.0.0.1).
httplib::Client Connect(int port, const std::string& source = "") {
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  client.set_read_timeout(10, 0);
  if (!source.empty()) {
    client.set_socket_options([source](socket_t sock) {
      sockaddr_in from{};
      from.sin_family = AF_INET;
      inet_pton(AF_INET, source.c_str(), &from.sin_addr);
      if (bind(sock, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
        std::perror(("zumbra-board-load: bind " + source).c_str());
    });
  }
  return client;
}

// Every connection's latencies, gathered when it is done.
struct Latencies {
  std::mutex mutex;
  std::vector<double> all;
  std::atomic<long> failures{0};

  void Add(const std::vector<double>& mine) {
    std::lock_guard lock(mutex);
    all.insert(all.end(), mine.begin(), mine.end());
  }
};

int Reads(int port, const std::string& path, int connections, double seconds) {
  Latencies latencies;
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds));
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < connections; ++c) {
    threads.emplace_back([&] {
      auto client = Connect(port);
      std::vector<double> mine;
      while (Clock::now() < end) {
        const auto sent = Clock::now();
        const auto res = client.Get(path.c_str());
        if (!res || res->status != 200) {
          ++latencies.failures;
          continue;
        }
        mine.push_back(Seconds(Clock::now() - sent) * 1000);
      }
      latencies.Add(mine);
    });
  }
  for (auto& t : threads) t.join();
  const double elapsed = Seconds(Clock::now() - start);
  std::cout << nlohmann::json{{"requests", latencies.all.size()},
                              {"per_second", static_cast<double>(latencies.all.size()) / elapsed},
                              {"p50_ms", Percentile(latencies.all, 0.50)},
                              {"p99_ms", Percentile(latencies.all, 0.99)},
                              {"failures", latencies.failures.load()}}
                   .dump()
            << "\n";
  return 0;
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Posts one replay until the board takes it (a full queue or a rate limit says when to come
// back) and returns its id.
long PostReplay(httplib::Client& client, const std::string& token, const std::string& replay) {
  const httplib::Headers auth{{"Authorization", "Bearer " + token}};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const auto res = client.Post("/api/v1/submissions", auth, replay, "text/plain");
    if (res && res->status == 202) return nlohmann::json::parse(res->body).at("id").get<long>();
    if (!res || (res->status != 429 && res->status != 503))
      throw std::runtime_error("a submission answered " +
                               (res ? std::to_string(res->status) + " " + res->body
                                    : httplib::to_string(res.error())));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw std::runtime_error("a submission never taken");
}

std::string AwaitVerdict(httplib::Client& client, long id) {
  const std::string path = "/api/v1/submissions/" + std::to_string(id);
  for (;;) {
    const auto res = client.Get(path.c_str());
    if (!res || res->status != 200) throw std::runtime_error("a verdict could not be read");
    auto status = nlohmann::json::parse(res->body).at("status").get<std::string>();
    if (status != "pending") return status;
    std::this_thread::sleep_for(kPoll);
  }
}

int Submit(int port, int connections, const std::vector<std::string>& tokens,
           const std::vector<std::string>& replays) {
  Latencies latencies;
  std::atomic<std::size_t> next{0};
  std::atomic<long> accepted{0};
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < connections; ++c) {
    threads.emplace_back([&, c] {
      auto client = Connect(port, "127.0.3." + std::to_string(c + 1));
      std::vector<double> mine;
      for (std::size_t i; (i = next++) < replays.size();) {
        const auto sent = Clock::now();
        const long id = PostReplay(client, tokens[i % tokens.size()], replays[i]);
        if (AwaitVerdict(client, id) == "accepted") ++accepted;
        mine.push_back(Seconds(Clock::now() - sent));
      }
      latencies.Add(mine);
    });
  }
  for (auto& t : threads) t.join();
  const double elapsed = Seconds(Clock::now() - start);
  std::cout << nlohmann::json{{"submissions", replays.size()},
                              {"accepted", accepted.load()},
                              {"per_second", static_cast<double>(replays.size()) / elapsed},
                              {"p50_s", Percentile(latencies.all, 0.50)},
                              {"p99_s", Percentile(latencies.all, 0.99)}}
                   .dump()
            << "\n";
  return 0;
}

int Usage() {
  std::cerr << "usage: zumbra-board-load reads PORT PATH CONNECTIONS SECONDS\n"
               "       zumbra-board-load submit PORT CONNECTIONS TOKENS_FILE REPLAY...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 5 && args[0] == "reads")
      return Reads(std::stoi(args[1]), args[2], std::stoi(args[3]), std::stod(args[4]));
    if (args.size() >= 5 && args[0] == "submit" && std::stoi(args[2]) >= 1 &&
        std::stoi(args[2]) <= 250) {
      std::vector<std::string> replays;
      for (std::size_t i = 4; i < args.size(); ++i) replays.push_back(Slurp(args[i]));
      return Submit(std::stoi(args[1]), std::stoi(args[2]), Lines(args[3]), replays);
    }
    return Usage();
  } catch (const std::exception& e) {
    std::cerr << "zumbra-board-load: " << e.what() << "\n";
    return 1;
  }
}
