/*
 * Keeps the counters of one process in memory and writes them out in the Prometheus text format.
 * The recording methods and Text take the same mutex, so they may be called from different threads
 * and one scrape sees a consistent set of numbers. The queue depth is not kept here; the caller
 * passes it in.
 */
#include "metrics.h"

#include <sstream>

namespace zumbra::board {

void Metrics::CountSubmission(const std::string& outcome) {
  std::lock_guard lock(mutex_);
  ++submissions_[outcome];
}

void Metrics::CountRequest(int status) {
  std::lock_guard lock(mutex_);
  ++requests_[status];
}

void Metrics::ObserveVerify(double seconds) {
  std::lock_guard lock(mutex_);
  // The buckets are cumulative: 0.03 s adds one to the 0.05 bucket and to each larger one, while
  // 12 s adds to none and shows only under +Inf, which prints verify_count_.
  for (std::size_t i = 0; i < kBounds.size(); ++i) {
    if (seconds <= kBounds[i]) ++verify_buckets_[i];
  }
  ++verify_count_;
  verify_sum_ += seconds;
}

std::string Metrics::Text(std::int64_t queue_depth) const {
  std::lock_guard lock(mutex_);
  std::ostringstream out;
  out << "# HELP zumbra_submissions_total Submissions by what became of them.\n"
         "# TYPE zumbra_submissions_total counter\n";
  // A fixed list, so an outcome not counted yet still prints as 0; a new outcome must be added
  // here to be printed.
  for (const char* outcome : {"received", "repeated", "accepted", "rejected"}) {
    const auto found = submissions_.find(outcome);
    out << "zumbra_submissions_total{outcome=\"" << outcome << "\"} "
        << (found == submissions_.end() ? 0 : found->second) << '\n';
  }
  out << "# HELP zumbra_verify_seconds Time to play one submitted replay.\n"
         "# TYPE zumbra_verify_seconds histogram\n";
  for (std::size_t i = 0; i < kBounds.size(); ++i) {
    out << "zumbra_verify_seconds_bucket{le=\"" << kBounds[i] << "\"} " << verify_buckets_[i]
        << '\n';
  }
  out << "zumbra_verify_seconds_bucket{le=\"+Inf\"} " << verify_count_ << '\n'
      << "zumbra_verify_seconds_sum " << verify_sum_ << '\n'
      << "zumbra_verify_seconds_count " << verify_count_ << '\n'
      << "# HELP zumbra_queue_depth Submissions waiting for their verdict.\n"
         "# TYPE zumbra_queue_depth gauge\n"
      << "zumbra_queue_depth " << queue_depth << '\n'
      << "# HELP zumbra_requests_total HTTP requests by their answer's status.\n"
         "# TYPE zumbra_requests_total counter\n";
  for (const auto& [status, count] : requests_) {
    out << "zumbra_requests_total{status=\"" << status << "\"} " << count << '\n';
  }
  return out.str();
}

}  // namespace zumbra::board
