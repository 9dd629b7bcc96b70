#pragma once
// One thread of each board process that reads the store twice a second: whether it answers
// (for /healthz), the pending count (for /metrics, kept from the last good read while the
// store is away) and the boards' version, which tells the board cache when a rendered board
// is out of date, whichever process changed it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "board/store/store.h"
#include "metrics.h"

namespace zumbra::board {

// How often the store is read, and how long a read may take before the store counts as
// away; together they keep a new board version at most a second from every process.
inline constexpr auto kWatchInterval = std::chrono::milliseconds(500);
inline constexpr auto kStoreAnswerWithin = std::chrono::seconds(1);

class StoreWatch {
 public:
  StoreWatch(Store& store, Metrics& metrics);
  StoreWatch(const StoreWatch&) = delete;
  StoreWatch& operator=(const StoreWatch&) = delete;
  ~StoreWatch();

  // Changes whenever the boards may have: a new version seen in the store, or Changed().
  std::uint64_t Stamp() const { return stamp_.load(std::memory_order_acquire); }
  // This process changed a board itself: what was rendered before is out of date at once.
  void Changed() { stamp_.fetch_add(1, std::memory_order_acq_rel); }

  // None while the store answers; else why it does not, for /healthz.
  std::optional<std::string> Problem() const;
  // False since the last read failed: what was kept from the store may be out of date.
  bool Answering() const { return answering_.load(std::memory_order_acquire); }
  std::int64_t Pending() const { return pending_.load(std::memory_order_relaxed); }

 private:
  void Run();
  void ReadOnce();

  Store& store_;
  Metrics& metrics_;
  std::atomic<std::uint64_t> stamp_{1};
  std::atomic<std::int64_t> pending_{0};
  std::atomic<bool> answering_{true};
  std::optional<std::int64_t> version_;  // the watch thread's alone
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point read_started_{};  // none while no read runs
  std::string failure_;  // why the last read failed; empty when it did not
  std::thread thread_;
};

}  // namespace zumbra::board
