/*
 * Polls the store from a background thread and keeps the outcome in memory, so callers learn its
 * state without a store call of their own. Each read refreshes the pending count and moves the
 * stamp when the boards' version differs from the last one seen. The mutex guards the stop flag,
 * the read's start time and the failure text; it is not held during store calls, so Problem() can
 * report a read that is still hanging.
 */
#include "store_watch.h"

#include "board_log.h"

namespace zumbra::board {

StoreWatch::StoreWatch(Store& store, Metrics& metrics) : store_(store), metrics_(metrics) {
  ReadOnce();  // so the first answers already know the store's state
  thread_ = std::thread(&StoreWatch::Run, this);
}

StoreWatch::~StoreWatch() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  thread_.join();
}

std::optional<std::string> StoreWatch::Problem() const {
  std::lock_guard lock(mutex_);
  if (read_started_ != std::chrono::steady_clock::time_point{}) {
    const auto waited = std::chrono::steady_clock::now() - read_started_;
    if (waited > kStoreAnswerWithin) {
      return "the store has not answered for " +
             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(waited).count()) +
             " s";
    }
  }
  if (!failure_.empty()) return "the store is unavailable: " + failure_;
  return std::nullopt;
}

void StoreWatch::Run() {
  std::unique_lock lock(mutex_);
  while (!stopped_.wait_for(lock, kWatchInterval, [this] { return stopping_; })) {
    // ReadOnce takes this same mutex, so holding it here would deadlock.
    lock.unlock();
    ReadOnce();
    lock.lock();
  }
}

void StoreWatch::ReadOnce() {
  {
    std::lock_guard lock(mutex_);
    read_started_ = std::chrono::steady_clock::now();
  }
  std::string failure;
  try {
    pending_.store(store_.CountPending(), std::memory_order_relaxed);
    const std::int64_t version = store_.BoardVersion();
    // version_ starts empty, so the first good read counts as a change too.
    if (version_ != version) {
      version_ = version;
      Changed();
    }
  } catch (const std::exception& error) {
    failure = error.what();
    // An empty text means success below, so a blank error needs words.
    if (failure.empty()) failure = "no reason given";
    metrics_.CountStoreError();
  }
  answering_.store(failure.empty(), std::memory_order_release);
  std::lock_guard lock(mutex_);
  if (failure != failure_) {
    LogLine(failure.empty() ? "zumbra-board: the store answers again"
                            : "zumbra-board: the store is unavailable: " + failure);
  }
  read_started_ = {};
  failure_ = std::move(failure);
}

}  // namespace zumbra::board
