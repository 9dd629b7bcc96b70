#include "http_server.h"

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <thread>

#include "api.h"
#include "board/store/store.h"
#include "board_cache.h"
#include "connection_limits.h"
#include "listener.h"
#include "memory_budget.h"
#include "replies.h"
#include "static_files.h"
#include "store_watch.h"
#include "systemd_notify.h"
#include "verifier.h"

#ifndef ZUMBRA_VERSION
#define ZUMBRA_VERSION "unknown"
#endif

namespace zumbra::board {

namespace {

namespace net = boost::asio;

// A few threads wait on sockets; the store's calls wait on threads of their own, as many as
// PostgreSQL's connections can keep busy and a few more to queue on them.
constexpr unsigned kMaxIoThreads = 4;
constexpr int kStoreThreads = 8;
constexpr int kMallocArenas = 2;
// Room for every connection, the store's files and the judges'.
constexpr rlim_t kWantedDescriptors = kMaxConnections + 1024;

// The board page's scripts and styles come from its own files only.
constexpr const char* kBoardPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
// The game page's likewise, with its WebAssembly compiled, its sounds, its offline worker and
// its manifest; a replay it watches comes from this board. No page may be framed, so none
// can be clicked through another site's.
constexpr const char* kGamePolicy =
    "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
    "img-src 'self'; media-src 'self'; connect-src 'self'; worker-src 'self'; "
    "manifest-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

void ServeFile(const StaticFiles& files, const Request& req, Response& res) {
  const StaticFile* file = files.Find(req.path);
  if (!file) return Fail(res, 404, "nothing here");
  res.Set("Content-Security-Policy", file->board_page ? kBoardPolicy : kGamePolicy);
  res.Set("X-Frame-Options", "DENY");
  const Encoding encoding = ChosenEncoding(req.Header("accept-encoding").value_or(""),
                                           file->gzip != nullptr, file->brotli != nullptr);
  const auto [body, etag] = file->As(encoding);
  if (file->gzip || file->brotli) res.Set("Vary", "Accept-Encoding");
  if (body != file->body) res.Set("Content-Encoding", encoding == Encoding::Brotli ? "br" : "gzip");
  // Kept, but asked about again each time: the ETag makes the question cheap.
  AnswerKept(req, res, RenderedAnswer{body, etag, 0}, file->content_type, "no-cache");
}

// What /metrics needs of the parts that serve connections.
struct ConnectionFigures {
  MemoryBudget& memory;
  ConnectionLimits& limits;
};

void AddOwnRoutes(Router& router, Metrics& metrics, StoreWatch& watch, const StaticFiles& files,
                  ConnectionFigures figures) {
  router.Add({"GET", "/healthz", "/healthz", Runs::OnIoThread,
              [&watch](const Request&, Response& res) {
                const auto problem = watch.Problem();
                res.status = problem ? 503 : 200;
                res.SetBody(problem ? *problem + "\n" : "ok\n", "text/plain; charset=utf-8");
                res.Set("Cache-Control", kNoStore);
              },
              {}});
  router.Add({"GET", "/metrics", "/metrics", Runs::OnIoThread,
              [&metrics, &watch, figures](const Request&, Response& res) {
                res.SetBody(metrics.Text(watch.Pending(), figures.memory.Held(),
                                         figures.limits.Open()),
                            "text/plain; version=0.0.4");
                res.Set("Cache-Control", kNoStore);
              },
              {}});
  router.Fallback({"GET", "", "static", Runs::OnIoThread,
                   [&files](const Request& req, Response& res) { ServeFile(files, req, res); },
                   {}});
}

// 20,000 connections need as many descriptors; the soft limit is raised as far as the hard
// one allows.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? kWantedDescriptors
                                                   : std::min(limit.rlim_max, kWantedDescriptors);
  setrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < kWantedDescriptors) {
    LogLine("zumbra-board: only " + std::to_string(limit.rlim_cur) +
            " file descriptors may be open; connections past them wait to be taken");
  }
}

// Tells systemd the loop still turns, from the loop, for as long as it does.
void KeepWatchdogFed(net::steady_timer& timer, std::chrono::microseconds every) {
  timer.expires_after(every);
  timer.async_wait([&timer, every](boost::system::error_code error) {
    if (error) return;
    NotifyAlive();
    KeepWatchdogFed(timer, every);
  });
}

unsigned IoThreads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxIoThreads);
}

}  // namespace

std::string StoreForLog(const std::string& database) {
  std::string shown = database;
  // postgresql://USER:PASSWORD@HOST/...: the user stays, the password goes.
  const auto scheme = shown.find("://");
  const auto at = shown.find('@', scheme == std::string::npos ? 0 : scheme);
  if (scheme != std::string::npos && at != std::string::npos) {
    const auto colon = shown.find(':', scheme + 3);
    if (colon != std::string::npos && colon < at) shown.erase(colon, at - colon);
  }
  // ...?password=SECRET&...
  for (auto found = shown.find("password="); found != std::string::npos;
       found = shown.find("password=", found + 1)) {
    if (found > 0 && shown[found - 1] != '?' && shown[found - 1] != '&') continue;
    const auto end = shown.find('&', found);
    shown.replace(found + 9, (end == std::string::npos ? shown.size() : end) - found - 9, "...");
  }
  return shown;
}

void Serve(const ServeOptions& options) {
  // Before any thread: with an arena for each thread that ever allocated, what 10,000
  // connections once held stays spread over them when they are gone (22 MB at start, 73 MB
  // after a crowd, against 54 MB with two); the judges allocate nothing while they play.
  mallopt(M_ARENA_MAX, kMallocArenas);
  // A client gone while its answer is written is the write's error, not the board's end.
  signal(SIGPIPE, SIG_IGN);
  RaiseDescriptorLimit();
  const DailySecret secret(SecretPath(options.database, options.secret_file));
  const auto store = OpenStore(options.database);
  const StaticFiles files(options.site);
  Metrics metrics;
  StoreWatch watch(*store, metrics);
  // A verdict of this process's own shows on its boards at once.
  Verifier verifier(*store, secret, metrics, options.workers, options.lease_seconds,
                    [&watch] { watch.Changed(); });
  Api api(*store, secret, metrics, watch, [&verifier] { verifier.Wake(); },
          options.trusted_proxies);
  // Declared before the I/O loop, whose end destroys the connections still open.
  ConnectionLimits limits(options.trusted_proxies);
  MemoryBudget memory;
  Router router;
  AddOwnRoutes(router, metrics, watch, files, {memory, limits});
  api.Register(router);

  net::thread_pool store_threads(kStoreThreads);
  ServerContext context{router, metrics, store_threads, memory, options.log_requests};
  net::io_context io(static_cast<int>(IoThreads()));
  const auto listener = std::make_shared<Listener>(io, options.host, options.port, context, limits);
  listener->Start();

  net::signal_set signals(io, SIGINT, SIGTERM);
  net::steady_timer watchdog(io);
  signals.async_wait([&](boost::system::error_code, int signal) {
    LogLine(std::string("zumbra-board: stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
    NotifyStopping();
    listener->Stop();
    watchdog.cancel();
    io.stop();
  });
  // An IPv6 address in brackets, as a URL has it, so its port is told apart.
  const bool v6 = options.host.find(':') != std::string::npos;
  const std::string listening = "listening on " + (v6 ? "[" + options.host + "]" : options.host) +
                                ":" + std::to_string(listener->Port());
  LogLine("zumbra-board " ZUMBRA_VERSION ": " + listening + ", store " +
          StoreForLog(options.database) + ", " + std::to_string(options.workers) + " judge" +
          (options.workers == 1 ? "" : "s") + ", " + std::to_string(IoThreads()) + " I/O threads");
  NotifyReady(listening);
  if (const auto every = WatchdogInterval()) KeepWatchdogFed(watchdog, *every);

  std::vector<std::thread> io_threads;
  for (unsigned i = 1; i < IoThreads(); ++i) io_threads.emplace_back([&io] { io.run(); });
  io.run();
  for (auto& thread : io_threads) thread.join();
  // Answers being made finish; connections end with the I/O loop.
  store_threads.join();
  LogLine("zumbra-board: stopped taking requests; finishing the games being judged");
}

}  // namespace zumbra::board
