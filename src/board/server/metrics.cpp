/*
 * Adds up events as they happen and writes them, with figures read from the process itself, as
 * Prometheus text. The counting methods and the histograms share one mutex; the process figures
 * have another and are cached. Text takes the process figures before it locks the counters, so a
 * slow walk of /proc does not hold up the threads that count requests. Labels are written as
 * given, so a route must hold no quote, backslash or line break.
 */
#include "metrics.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef ZUMBRA_VERSION
#define ZUMBRA_VERSION "unknown"
#endif

namespace zumbra::board {

namespace {

// A stream's default format keeps six significant digits: 0.0025 stays "0.0025" but 10485760
// becomes "1.04858e+07". Figures that must be exact go through std::to_string instead.
std::string Number(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

void Help(std::string& out, const char* name, const char* type, const char* help) {
  out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// The second number in statm is the resident size in pages, so 2,560 pages of 4,096 bytes give
// 10,485,760. When the file cannot be read the result is 0.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The error_code forms keep a failure from throwing; the walk then ends with what it has counted.
// The descriptor opened for the walk itself is among those counted.
double OpenDescriptors() {
  std::error_code error;
  double count = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    ++count;
  }
  return count;
}

}  // namespace

Metrics::Metrics()
    : started_(std::chrono::duration<double>(
                   std::chrono::system_clock::now().time_since_epoch()).count()) {}

// Buckets are cumulative, as the format wants them: 0.003 s adds to each bound from 0.005 up, nine
// of the twelve. A time over 10 s adds to no bucket and shows in `count` and `sum` alone. There is
// no lock here; the callers hold `mutex_`.
void Metrics::Histogram::Observe(double seconds) {
  for (std::size_t i = 0; i < kBounds.size(); ++i) {
    if (seconds <= kBounds[i]) ++buckets[i];
  }
  ++count;
  sum += seconds;
}

void Metrics::CountSubmission(const std::string& outcome) {
  std::lock_guard lock(mutex_);
  ++submissions_[outcome];
}

void Metrics::ObserveRequest(const std::string& route, int status, double seconds) {
  std::lock_guard lock(mutex_);
  // Counts are kept by route and status but latency by route alone, so a route has one histogram
  // however many statuses it answers with.
  ++requests_[{route, status}];
  latency_[route].Observe(seconds);
}

void Metrics::ObserveVerify(double seconds) {
  std::lock_guard lock(mutex_);
  verify_.Observe(seconds);
}

void Metrics::CountStoreError() {
  std::lock_guard lock(mutex_);
  ++store_errors_;
}

void Metrics::CountConnection(const std::string& outcome) {
  std::lock_guard lock(mutex_);
  ++connections_[outcome];
}

void Metrics::WriteHistogram(std::string& out, const std::string& name, const std::string& labels,
                             const Histogram& histogram) {
  // `before` leaves the brace open for the `le` label that follows: no labels give {le="0.1"}, a
  // route gives {route="x",le="0.1"}. `own` below is the closed form for the sum and count lines,
  // and is empty without labels.
  const std::string before = labels.empty() ? "{" : "{" + labels + ",";
  for (std::size_t i = 0; i < kBounds.size(); ++i) {
    out += name + "_bucket" + before + "le=\"" + Number(kBounds[i]) + "\"} " +
           std::to_string(histogram.buckets[i]) + "\n";
  }
  const std::string own = labels.empty() ? "" : "{" + labels + "}";
  // The last bucket takes in every observation, so it is `count` itself, including times beyond
  // the largest bound.
  out += name + "_bucket" + before + "le=\"+Inf\"} " + std::to_string(histogram.count) + "\n";
  out += name + "_sum" + own + " " + Number(histogram.sum) + "\n";
  out += name + "_count" + own + " " + std::to_string(histogram.count) + "\n";
}

void Metrics::WriteProcess(std::string& out) const {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  Help(out, "process_resident_memory_bytes", "gauge", "Resident memory size in bytes.");
  out += "process_resident_memory_bytes " + Number(ResidentBytes()) + "\n";
  Help(out, "process_cpu_seconds_total", "counter", "User and system CPU time in seconds.");
  out += "process_cpu_seconds_total " + Number(CpuSeconds()) + "\n";
  Help(out, "process_open_fds", "gauge", "Open file descriptors.");
  out += "process_open_fds " + Number(OpenDescriptors()) + "\n";
  Help(out, "process_max_fds", "gauge", "The most file descriptors the process may open.");
  out += "process_max_fds " + Number(static_cast<double>(files.rlim_cur)) + "\n";
  Help(out, "process_start_time_seconds", "gauge", "Start of the process, in Unix seconds.");
  // Written whole because Number would round it: 1712345678 would come out as 1.71235e+09, more
  // than an hour off.
  out += "process_start_time_seconds " + std::to_string(static_cast<long long>(started_)) + "\n";
  Help(out, "zumbra_build_info", "gauge", "The board's version.");
  // The macro is joined to the text around it by the compiler, so a build that sets it must define
  // it as a quoted string literal.
  out += "zumbra_build_info{version=\"" ZUMBRA_VERSION "\"} 1\n";
}

// The lock is held through the read, so callers that arrive together wait for one walk and share
// its text. The result is a copy, since the cached text may be rewritten once the lock is gone.
std::string Metrics::ProcessFigures() const {
  std::lock_guard lock(process_mutex_);
  const auto now = std::chrono::steady_clock::now();
  // The empty text forces the first read: `process_read_` starts at the steady clock's zero, which
  // could be less than a second ago.
  if (process_text_.empty() || now - process_read_ >= std::chrono::seconds(1)) {
    process_text_.clear();
    WriteProcess(process_text_);
    process_read_ = now;
  }
  return process_text_;
}

std::string Metrics::Text(std::int64_t queue_depth, std::size_t held_bytes,
                          std::size_t open_connections) const {
  std::string out = ProcessFigures();
  std::lock_guard lock(mutex_);
  Help(out, "zumbra_submissions_total", "counter", "Submissions by what became of them.");
  // Going through a fixed list writes 0 for an outcome not seen yet, so each series exists from
  // the first scrape. A new outcome must be added here to be shown.
  for (const char* outcome : {"received", "repeated", "accepted", "rejected"}) {
    const auto found = submissions_.find(outcome);
    out += std::string("zumbra_submissions_total{outcome=\"") + outcome + "\"} " +
           std::to_string(found == submissions_.end() ? 0 : found->second) + "\n";
  }
  Help(out, "zumbra_verify_seconds", "histogram", "Time to play one submitted replay.");
  WriteHistogram(out, "zumbra_verify_seconds", "", verify_);
  Help(out, "zumbra_queue_depth", "gauge", "Submissions waiting for their verdict.");
  out += "zumbra_queue_depth " + std::to_string(queue_depth) + "\n";
  Help(out, "zumbra_store_errors_total", "counter", "Store calls that failed.");
  out += "zumbra_store_errors_total " + std::to_string(store_errors_) + "\n";
  Help(out, "zumbra_requests_total", "counter", "HTTP requests by route and answer's status.");
  // Unlike the outcomes above, a route and status appear only once such a request has been
  // counted.
  for (const auto& [key, count] : requests_) {
    out += "zumbra_requests_total{route=\"" + key.first + "\",status=\"" +
           std::to_string(key.second) + "\"} " + std::to_string(count) + "\n";
  }
  Help(out, "zumbra_request_seconds", "histogram", "Time from a request's head to its answer.");
  for (const auto& [route, histogram] : latency_) {
    WriteHistogram(out, "zumbra_request_seconds", "route=\"" + route + "\"", histogram);
  }
  Help(out, "zumbra_connections_open", "gauge", "Connections held now.");
  out += "zumbra_connections_open " + std::to_string(open_connections) + "\n";
  Help(out, "zumbra_held_bytes", "gauge", "Bytes set aside for bodies and answers being moved.");
  out += "zumbra_held_bytes " + std::to_string(held_bytes) + "\n";
  Help(out, "zumbra_connections_total", "counter", "Connections refused or dropped, by why.");
  for (const char* outcome : {"refused_per_client", "refused_total", "timed_out"}) {
    const auto found = connections_.find(outcome);
    out += std::string("zumbra_connections_total{outcome=\"") + outcome + "\"} " +
           std::to_string(found == connections_.end() ? 0 : found->second) + "\n";
  }
  return out;
}

}  // namespace zumbra::board
