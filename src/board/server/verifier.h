#pragma once
// The board's judges: a fixed number of threads that claim pending submissions, play them with
// VerifySubmission and record the verdict. The queue lives in the store alone, so memory does not
// grow with it. Work a killed process held is claimed again once its lease runs out, or at once
// when a board starts on the same host and finds that process gone.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/store/store.h"
#include "daily.h"
#include "metrics.h"

namespace zumbra::board {

// Longer than the longest game takes to judge, so a live judge keeps what it claimed; an
// operator may shorten it to have a dead process's work taken again sooner.
inline constexpr int kLeaseSeconds = 120;

class Verifier {
 public:
  // Before its judges claim anything, takes back the leases of this host's processes that are
  // no longer running. `on_board_change` is called after each verdict that accepted a game.
  Verifier(Store& store, const DailySecret& secret, Metrics& metrics, int workers,
           int lease_seconds = kLeaseSeconds, std::function<void()> on_board_change = {});
  Verifier(const Verifier&) = delete;
  Verifier& operator=(const Verifier&) = delete;
  // Finishes the games being judged and stops.
  ~Verifier();

  // A submission has just been stored here: a judge waiting for the next poll looks now.
  void Wake();

 private:
  void Run(std::string name);
  // Claims and judges until nothing is pending; false once stopping.
  bool JudgeAll(const std::string& name);
  void Judge(const Work& work);
  // Waits for a Wake or the next poll; false once stopping.
  bool Idle(std::uint64_t& seen);
  // Waits for the store to come back, deaf to Wake; false once stopping.
  bool Rest();
  void StoreAway(const std::string& name, const StoreUnavailable& error);
  // Gives back what this judge holds, so any judge may take it at once.
  void LetGo(const std::string& name);
  void StoreBack();

  Store& store_;
  const DailySecret& secret_;
  Metrics& metrics_;
  int lease_seconds_;
  std::function<void()> on_board_change_;
  std::mutex mutex_;
  std::condition_variable woken_;
  std::uint64_t wakes_ = 0;
  bool stopping_ = false;
  bool store_away_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace zumbra::board
