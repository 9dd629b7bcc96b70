/*
 * Carries one client's requests in a loop: a head is read and checked, a declared body follows,
 * the route is found and run, and the answer is written before the next head is awaited. Each
 * asynchronous step starts the next from its callback, which holds a shared pointer, so a
 * shared_ptr must own the object before Start. The parser, request and outgoing message are
 * members because they must outlast the call that starts an operation. A refusal ends the loop: it
 * is sent, then unread input is drained before the close.
 */
#include "connection.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "board/store/store.h"
#include "http_limits.h"
#include "replies.h"
#include "request_head.h"

namespace zumbra::board {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;

namespace {

constexpr int kStoreRetrySeconds = 5;
// How long and how much a refused client's unread bytes are taken and thrown away, so that
// closing does not reset the connection before the refusal has reached it.
constexpr auto kLingerWithin = std::chrono::seconds(2);
constexpr std::size_t kLingerBytes = 64 * 1024;
constexpr std::size_t kFirstRead = 512;
constexpr std::size_t kKeptBufferBytes = 16 * 1024;
// Answers smaller than this are not counted against the memory budget: only a client's
// many large ones could add up to much.
constexpr std::size_t kCountedAnswerBytes = 64 * 1024;
constexpr int kHeldRetrySeconds = 2;

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The Date header, made once a second on each thread.
const std::string& HttpDate() {
  // Kept per thread, so no lock is needed; the text behind the returned reference changes only
  // when the same thread calls again in another second.
  thread_local std::time_t made = 0;
  thread_local std::string text;
  const std::time_t now = std::time(nullptr);
  if (now != made) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    text = buffer;
    made = now;
  }
  return text;
}

// A handler's answer, with what escapes it turned into the refusal a client can act on.
void RunGuarded(const Handler& handler, const Request& req, Response& res, Metrics& metrics) {
  try {
    handler(req, res);
  } catch (const StoreUnavailable&) {
    metrics.CountStoreError();
    // Drops whatever the handler had set before it threw, so no half-made body or header goes out
    // with the refusal.
    res = Response{};
    FailRetry(res, 503, "the board's store is not answering; try again in a few seconds",
              kStoreRetrySeconds);
  } catch (const std::exception& error) {
    LogLine(std::string("zumbra-board: ") + error.what());
    res = Response{};
    Fail(res, 500, "the board failed to answer; try again later");
  }
}

}  // namespace

Connection::Connection(net::ip::tcp::socket socket, ServerContext& context, ConnectionSlot slot)
    : stream_(std::move(socket)),
      // A pipelined head and a whole body at most; past that the client is flooding.
      buffer_(kMaxHeadBytes + kMaxBodyBytes + kFirstRead),
      context_(context),
      slot_(std::move(slot)) {
  beast::error_code error;
  // Passing an error_code keeps a client that has already gone from throwing here; peer_ is then
  // the address of an empty endpoint.
  peer_ = stream_.socket().remote_endpoint(error).address().to_string();
  // An answer goes out as a head and a body; without this the body may wait for the
  // client's delayed acknowledgement of the head.
  stream_.socket().set_option(net::ip::tcp::no_delay(true), error);
}

void Connection::Start() {
  ReadHead(Clock::now() + kHeadWithin);
}

void Connection::AwaitNext() {
  const auto answered = Clock::now();
  // A pipelined request is already in the buffer. Waiting on the socket first could stall, as the
  // client may send nothing more until it is answered.
  if (buffer_.size() > 0) return ReadHead(answered + kHeadWithin);
  // Memory a large body needed goes back while the connection waits.
  if (buffer_.capacity() > kKeptBufferBytes) buffer_.shrink_to_fit();
  stream_.expires_after(kIdleWithin);
  stream_.async_read_some(
      buffer_.prepare(kFirstRead),
      [self = shared_from_this(), answered](beast::error_code error, std::size_t bytes) {
        if (error) return self->stream_.close();
        self->buffer_.commit(bytes);
        self->ReadHead(answered + kHeadWithin);
      });
}

void Connection::ReadHead(Clock::time_point deadline) {
  // A parser serves one message, so each request gets a new one, with its limits set before any
  // byte is parsed.
  parser_.emplace();
  parser_->header_limit(kMaxHeadBytes);
  parser_->body_limit(kMaxBodyBytes);
  // A head that cannot be parsed is logged and counted under these names, not under those of the
  // request before it.
  logged_as_ = "(unreadable request)";
  route_name_ = "(refused)";
  // An absolute time: bytes that trickle in do not push it back.
  stream_.expires_at(deadline);
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                            self->OnHead(error);
                          });
}

void Connection::OnHead(beast::error_code error) {
  // The measured time starts here, so it leaves out the wait for the head but takes in the reading
  // of the body.
  started_ = Clock::now();
  if (error == http::error::end_of_stream || error == net::error::eof ||
      error == net::error::connection_reset) {
    return stream_.close();
  }
  if (error == beast::error::timeout) {
    // Tells a client that stalled within a head from one that sent nothing; only the first counts
    // as timed out.
    if (parser_->got_some()) context_.metrics.CountConnection("timed_out");
    return stream_.close();
  }
  if (error == http::error::header_limit) {
    return Refuse(431, "the request's head is larger than 8 KiB");
  }
  // The parser compares the declared length with its limit as it finishes the head, so this
  // refusal comes before the body is waited for.
  if (error == http::error::body_limit) return Refuse(413, "the body is larger than 1 MiB");
  if (error == http::error::bad_content_length || error == http::error::multiple_content_length ||
      error == http::error::bad_transfer_encoding) {
    return Refuse(400, "the request gives its length more than once or wrongly");
  }
  if (error) return Refuse(400, "the request is malformed");
  if (RefusedHead()) return;
  // A request without a body is complete once its head is parsed.
  if (parser_->is_done()) return Answer();
  // The length is read unchecked, so RefusedHead must have turned away a body that declares none.
  // Room is taken before the 100 below, so a client that asks first is not told to send a body
  // there is no room for. On false the refusal is already being sent.
  if (!Hold(held_body_, *parser_->content_length(), nullptr)) return;
  const auto& head = parser_->get();
  if (beast::iequals(head[http::field::expect], "100-continue")) {
    // The client waits for this before it sends the body.
    auto go_on = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
    stream_.expires_after(kWriteWithin);
    // The callback holds go_on because the write uses it until it completes.
    return http::async_write(stream_, *go_on,
                             [self = shared_from_this(), go_on](beast::error_code e, std::size_t) {
                               if (e) return self->stream_.close();
                               self->ReadBody();
                             });
  }
  ReadBody();
}

bool Connection::RefusedHead() {
  const auto length = parser_->content_length();
  CheckedHead checked = CheckHead(parser_->get(), parser_->chunked(),
                                  length ? std::optional<std::uint64_t>(*length) : std::nullopt);
  // Set before the refusal is sent, since Send writes the log line.
  logged_as_ = std::move(checked.logged_as);
  if (checked.refusal) {
    Refuse(checked.refusal->status, checked.refusal->message);
    return true;
  }
  request_ = Request{};
  request_.path = std::move(checked.path);
  request_.query = std::move(checked.query);
  return false;
}

void Connection::ReadBody() {
  stream_.expires_after(BodyTime(parser_->content_length().value_or(0)));
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code error, std::size_t) {
                     self->OnBody(error);
                   });
}

void Connection::OnBody(beast::error_code error) {
  if (error == beast::error::timeout) context_.metrics.CountConnection("timed_out");
  // A body that breaks off or comes too late gets no answer, only the close.
  if (error) return stream_.close();
  Answer();
}

void Connection::Answer() {
  auto head = parser_->release();
  parser_.reset();
  keep_alive_ = head.keep_alive();
  request_.method = std::string(head.method_string());
  head_only_ = head.method() == http::verb::head;
  request_.peer = peer_;
  request_.body = std::move(head.body());
  for (const auto& field : head) {
    // Names are stored in lower case so that handlers can ask for one spelling, such as
    // "authorization".
    request_.headers.emplace_back(LowerCase(field.name_string()), std::string(field.value()));
  }
  const auto found = context_.router.Find(request_.method, request_.path, request_.matches);
  if (!found.route) {
    route_name_ = "(none)";
    Response res;
    if (found.other_method) {
      Fail(res, 405, "this path does not take " + request_.method);
    } else {
      Fail(res, 404, "nothing here");
    }
    return Send(std::move(res));
  }
  Run(*found.route);
}

void Connection::Run(const Route& route) {
  route_name_ = route.name;
  Response res;
  // The fast path runs on this thread and may decline by returning false, as a kept board does
  // when it is out of date; the handler then makes the answer.
  if (route.fast && route.fast(request_, res)) return Send(std::move(res));
  if (route.runs == Runs::OnIoThread) {
    RunGuarded(route.handler, request_, res, context_.metrics);
    return Send(std::move(res));
  }
  // The task keeps the connection alive but only refers to the route, so the router must keep its
  // routes in place while tasks run. No read or write is pending meanwhile, so the handler has
  // request_ to itself.
  net::post(context_.store_threads, [self = shared_from_this(), &route] {
    Response answer;
    RunGuarded(route.handler, self->request_, answer, self->context_.metrics);
    // The stream and the members Send changes belong to the stream's executor, so the answer is
    // moved back there instead of being sent from the store thread.
    net::post(self->stream_.get_executor(),
              [self, answer = std::move(answer)]() mutable { self->Send(std::move(answer)); });
  });
}

bool Connection::Hold(HeldBytes& held, std::size_t bytes, Response* answer) {
  const auto verdict = context_.memory.Take(slot_.Client(), bytes);
  if (verdict == MemoryBudget::Verdict::Taken) {
    held = HeldBytes(&context_.memory, slot_.Client(), bytes);
    return true;
  }
  const bool own = verdict == MemoryBudget::Verdict::PerClient;
  const int status = own ? 429 : 503;
  const std::string message = own ? "too many large requests at once from one client; try again"
                                  : "the board is busy; try again in a moment";
  // Without an answer to replace, the body is still unread and Refuse must close the connection.
  // With one, the refusal takes its place and the connection may go on.
  if (answer == nullptr) {
    Refuse(status, message, kHeldRetrySeconds);
  } else {
    *answer = Response{};
    FailRetry(*answer, status, message, kHeldRetrySeconds);
  }
  return false;
}

void Connection::Send(Response res) {
  // An answer made for this client alone counts while it is written; a shared one (a file,
  // a kept board) costs nothing more for one more reader.
  if (res.body.use_count() == 1 && res.body->size() >= kCountedAnswerBytes) {
    // The result needs no test: when there is no room, Hold has replaced res with the refusal, and
    // the rest of this method sends that.
    Hold(held_answer_, res.body->size(), &res);
  }
  const bool keep_alive = keep_alive_ && !res.close;
  message_.emplace(static_cast<http::status>(res.status), 11);
  Message& message = *message_;
  message.set(http::field::date, HttpDate());
  message.set("X-Content-Type-Options", "nosniff");
  message.set("Referrer-Policy", "no-referrer");
  if (!res.content_type.empty()) message.set(http::field::content_type, res.content_type);
  // set replaces a field of the same name, so a route's header wins over the defaults above.
  // keep_alive comes after the loop and has the last word on the Connection header.
  for (const auto& [name, value] : res.headers) message.set(name, value);
  message.keep_alive(keep_alive);
  // The message body is a span that owns nothing; this reference keeps the text alive until
  // OnSent, even if a cache drops it during the write.
  sending_ = res.body;
  if (res.status == 304) {
    message.erase(http::field::content_type);
  } else if (head_only_) {
    // HEAD gets the length that the body would have, but no body.
    message.content_length(sending_->size());
  } else {
    message.body() = beast::span<const char>(sending_->data(), sending_->size());
    message.prepare_payload();
  }
  // Logged as the write begins, so the time does not include sending.
  Log(res.status);
  stream_.expires_after(kWriteWithin);
  http::async_write(stream_, message,
                    [self = shared_from_this(), keep_alive](beast::error_code error, std::size_t) {
                      self->OnSent(error, keep_alive);
                    });
}

void Connection::OnSent(beast::error_code error, bool keep_alive) {
  // The message goes before the text its span points into. All of this is cleared on a failed
  // write too.
  message_.reset();
  sending_.reset();
  request_ = Request{};
  held_body_ = HeldBytes();
  held_answer_ = HeldBytes();
  if (error) return stream_.close();
  if (!keep_alive) return LingerAndClose();
  AwaitNext();
}

void Connection::Refuse(int status, const std::string& message, int retry_after) {
  Response res;
  if (retry_after > 0) {
    FailRetry(res, status, message, retry_after);
  } else {
    Fail(res, status, message);
  }
  // What the client sent after the head is unread: it must not be taken for a request.
  res.close = true;
  // A refusal can come before Answer has set these two, when they still describe the previous
  // request; a leftover HEAD would cost this answer its body.
  keep_alive_ = false;
  head_only_ = false;
  Send(std::move(res));
}

void Connection::Log(int status) const {
  const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
  context_.metrics.ObserveRequest(route_name_, status, seconds);
  if (context_.logging == RequestLogging::None) return;
  if (context_.logging == RequestLogging::Errors && status < 400) return;
  const auto millis = static_cast<long long>(seconds * 1000);
  // A name in parentheses stands for a request without a readable method and path, and its line
  // leaves out the time.
  if (logged_as_.starts_with('(')) {
    LogLine(logged_as_ + " " + std::to_string(status));
  } else {
    LogLine(logged_as_ + " " + std::to_string(status) + " " + std::to_string(millis) + " ms");
  }
}

void Connection::LingerAndClose() {
  beast::error_code ignored;
  // Closes the sending half only: the client sees the end of the answer while its remaining bytes
  // can still be read.
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
  buffer_.clear();
  DrainUntilClosed(Clock::now() + kLingerWithin);
}

void Connection::DrainUntilClosed(Clock::time_point deadline) {
  // Nothing is consumed while draining, so the buffer's size is the total thrown away. At exactly
  // 65536 bytes one more read of up to 4096 is made, so it ends at 69632 at most.
  if (buffer_.size() > kLingerBytes) return stream_.close();
  // Every round gets the same deadline, so a client that keeps sending slowly cannot hold the
  // connection longer.
  stream_.expires_at(deadline);
  stream_.async_read_some(buffer_.prepare(kFirstRead * 8),
                          [self = shared_from_this(), deadline](beast::error_code error,
                                                                std::size_t bytes) {
                            if (error) return self->stream_.close();
                            self->buffer_.commit(bytes);
                            self->DrainUntilClosed(deadline);
                          });
}

}  // namespace zumbra::board
