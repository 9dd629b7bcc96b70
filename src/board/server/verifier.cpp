/*
 * Runs the judging threads. Each claims a pending submission, plays it, records and counts the
 * verdict, and repeats until nothing is left to claim; then it sleeps in Idle. The mutex guards
 * only stopping_ and wakes_, and is not held while a game is judged. The destructor joins the
 * threads, so the store, secret and metrics must outlive this object.
 */
#include "verifier.h"

#include <unistd.h>

#include <chrono>
#include <iostream>

#include "verify/verify.h"

namespace zumbra::board {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(100);

// Unique among every process sharing the store, so leases are told apart.
std::string WorkerName(int index) {
  char host[256] = {};
  // The last byte is held back and the array starts zeroed, so a host name that is cut short still
  // ends in a null.
  gethostname(host, sizeof host - 1);
  return std::string(host) + ":" + std::to_string(getpid()) + ":" + std::to_string(index);
}

}  // namespace

Verifier::Verifier(Store& store, const DailySecret& secret, Metrics& metrics, int workers,
                   int lease_seconds)
    : store_(store), secret_(secret), metrics_(metrics), lease_seconds_(lease_seconds) {
  for (int i = 0; i < workers; ++i) threads_.emplace_back(&Verifier::Run, this, WorkerName(i));
}

Verifier::~Verifier() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  woken_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void Verifier::Wake() {
  {
    std::lock_guard lock(mutex_);
    ++wakes_;
  }
  woken_.notify_one();
}

bool Verifier::Idle(std::uint64_t& seen) {
  std::unique_lock lock(mutex_);
  // Comparing with `seen` catches a Wake that came while this thread was busy. The timeout finds
  // work that sends no Wake here, such as a lease that ran out.
  woken_.wait_for(lock, kPoll, [&] { return stopping_ || wakes_ != seen; });
  seen = wakes_;
  return !stopping_;
}

void Verifier::Run(std::string name) {
  std::uint64_t seen = 0;
  do {
    try {
      for (;;) {
        // Claims one game at a time, so a thread holds no lease on games that still wait behind
        // the one it plays.
        const auto claimed = store_.ClaimPending(name, 1, UnixNow(), lease_seconds_);
        if (claimed.empty()) break;
        Judge(claimed.front());
        // Checked after each game, so a long queue does not hold up stopping.
        std::lock_guard lock(mutex_);
        if (stopping_) return;
      }
    } catch (const std::exception& error) {
      // The store is away for a moment; the lease brings the game back to a judge.
      std::cerr << "zumbra-board: " << name << ": " << error.what() << '\n';
    }
  } while (Idle(seen));
}

void Verifier::Judge(const Work& work) {
  const auto started = std::chrono::steady_clock::now();
  const auto verdict = verify::VerifySubmission(work.replay, secret_.OpenAt(work.received));
  metrics_.ObserveVerify(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  if (verdict.accepted) {
    if (store_.Accept(work.submission_id, verdict.score, verdict.ticks, verdict.daily)) {
      metrics_.CountSubmission("accepted");
    }
  } else if (store_.Reject(work.submission_id, verdict.reason)) {
    metrics_.CountSubmission("rejected");
  }
}

}  // namespace zumbra::board
