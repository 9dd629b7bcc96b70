#include "http_server.h"

#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <thread>

#include "api.h"
#include "board/store/store.h"
#include "replies.h"
#include "static_files.h"
#include "verifier.h"
#include "verify/verify.h"

namespace zumbra::board {

namespace {

constexpr int kTimeoutSeconds = 5;
constexpr int kHttpThreads = 16;
// The board page's scripts and styles come from its own files only.
constexpr const char* kBoardPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// When the request this thread is answering began; the logger reads it.
thread_local std::chrono::steady_clock::time_point request_started;

std::string BodyTooLarge() {
  return "the body is larger than 1 MiB";
}

// Refuses a body over the limit before a byte of it is read, and a body of no declared
// length, which httplib would read whole however long it grew.
httplib::Server::HandlerResponse Admit(const httplib::Request& req, httplib::Response& res) {
  request_started = std::chrono::steady_clock::now();
  const bool sends_body = req.method == "POST" || req.method == "PUT" || req.method == "PATCH";
  if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding") && !sends_body) {
    return httplib::Server::HandlerResponse::Unhandled;
  }
  const auto length = WholeNumber(req.get_header_value("Content-Length"), 0, INT64_MAX);
  if (length && *length <= static_cast<std::int64_t>(verify::kMaxSubmissionBytes) &&
      !req.has_header("Transfer-Encoding")) {
    return httplib::Server::HandlerResponse::Unhandled;
  }
  if (length && !req.has_header("Transfer-Encoding")) {
    Fail(res, 413, BodyTooLarge());
  } else {
    Fail(res, 411, "send the body with its Content-Length");
  }
  // The unread body must not be taken for the next request.
  res.set_header("Connection", "close");
  return httplib::Server::HandlerResponse::Handled;
}

// Every refusal has a JSON body, including those httplib makes itself.
void Explain(const httplib::Request&, httplib::Response& res) {
  if (!res.body.empty()) return;
  switch (res.status) {
    case 404:
      Fail(res, 404, "nothing here");
      break;
    case 413:
      Fail(res, 413, BodyTooLarge());
      break;
    case 400:
      Fail(res, 400, "the request is malformed");
      break;
    case 414:
      Fail(res, 414, "the address is too long");
      break;
    default:
      Fail(res, res.status, "HTTP status " + std::to_string(res.status));
      break;
  }
}

void Log(Metrics& metrics, const httplib::Request& req, const httplib::Response& res) {
  metrics.CountRequest(res.status);
  // A request httplib could not read (TLS spoken to plain HTTP, say) never reached Admit: it
  // has no method, path or start of its own.
  if (request_started == std::chrono::steady_clock::time_point{}) {
    std::fprintf(stderr, "(unreadable request) %d\n", res.status);
    return;
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - request_started);
  request_started = {};
  // The path without its query; the address is never written.
  std::fprintf(stderr, "%s %s %d %lld ms\n", req.method.c_str(), req.path.c_str(), res.status,
               static_cast<long long>(took.count()));
}

void ServeFiles(httplib::Server& server, const StaticFiles& files) {
  server.Get(".*", [&files](const httplib::Request& req, httplib::Response& res) {
    const StaticFile* file = files.Find(req.path);
    if (!file) {
      Fail(res, 404, "nothing here");
      return;
    }
    if (file->board_page) res.set_header("Content-Security-Policy", kBoardPolicy);
    res.set_content(file->body, file->content_type);
  });
}

void Configure(httplib::Server& server, Metrics& metrics, Store& store) {
  server.new_task_queue = [] { return new httplib::ThreadPool(kHttpThreads); };
  // Admit has refused every larger body already; this is the second lock on the door.
  server.set_payload_max_length(verify::kMaxSubmissionBytes);
  server.set_read_timeout(kTimeoutSeconds);
  server.set_write_timeout(kTimeoutSeconds);
  server.set_keep_alive_timeout(kTimeoutSeconds);
  // An answer goes out as a head and a body; without this the body waits for the client's
  // delayed acknowledgement of the head, some 40 ms a request.
  server.set_tcp_nodelay(true);
  server.set_default_headers(
      {{"X-Content-Type-Options", "nosniff"}, {"Referrer-Policy", "no-referrer"}});
  server.set_pre_routing_handler(Admit);
  server.set_error_handler(Explain);
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          std::cerr << "zumbra-board: " << e.what() << '\n';
        }
        Fail(res, 500, "the board failed to answer; try again later");
      });
  server.set_logger([&metrics](const auto& req, const auto& res) { Log(metrics, req, res); });
  server.Get("/healthz", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("ok\n", "text/plain");
  });
  server.Get("/metrics", [&metrics, &store](const httplib::Request&, httplib::Response& res) {
    res.set_content(metrics.Text(store.CountSubmissions().pending), "text/plain; version=0.0.4");
  });
}

// Stops `server` on SIGINT or SIGTERM, which every thread has blocked.
std::thread StopOnSignal(httplib::Server& server, const sigset_t& signals) {
  return std::thread([&server, signals] {
    int signal = 0;
    sigwait(&signals, &signal);
    server.stop();
  });
}

}  // namespace

void Serve(const ServeOptions& options) {
  // A client gone while its answer is written is the write's error, not the board's end.
  signal(SIGPIPE, SIG_IGN);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  const DailySecret secret(SecretPath(options.database, options.secret_file));
  const auto store = OpenStore(options.database);
  const StaticFiles files(options.site);
  Metrics metrics;
  Verifier verifier(*store, secret, metrics, options.workers, options.lease_seconds);
  Api api(*store, secret, metrics, [&verifier] { verifier.Wake(); }, options.trusted_proxies);

  httplib::Server server;
  Configure(server, metrics, *store);
  api.Register(server);
  ServeFiles(server, files);
  const int port = options.port == 0
                       ? server.bind_to_any_port(options.host)
                       : (server.bind_to_port(options.host, options.port) ? options.port : -1);
  if (port < 0) {
    throw std::runtime_error("cannot listen on " + options.host + ":" +
                             std::to_string(options.port));
  }
  std::fprintf(stderr, "zumbra-board: listening on %s:%d\n", options.host.c_str(), port);
  std::thread stopper = StopOnSignal(server, signals);
  server.listen_after_bind();
  // Stopped by a signal, or failed: either way the stopper's wait ends now.
  kill(getpid(), SIGTERM);
  stopper.join();
}

}  // namespace zumbra::board
