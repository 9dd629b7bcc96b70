#include "verifier.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "board_log.h"
#include "verify/verify.h"

namespace zumbra::board {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(100);
// How often a judge asks a store that is away whether it is back.
constexpr auto kStoreRetry = std::chrono::seconds(1);

std::string HostName() {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  return host;
}

// Unique among every process sharing the store, so leases are told apart: HOST:PID:N.
std::string WorkerName(int index) {
  return HostName() + ":" + std::to_string(getpid()) + ":" + std::to_string(index);
}

struct Holder {
  std::string host;
  pid_t pid = 0;
};

// The host and process of a name WorkerName made; none for a name of another form.
std::optional<Holder> HolderOf(const std::string& worker) {
  const std::size_t last = worker.rfind(':');
  if (last == std::string::npos || last == 0) return std::nullopt;
  const std::size_t middle = worker.rfind(':', last - 1);
  if (middle == std::string::npos) return std::nullopt;
  pid_t pid = 0;
  const char* first = worker.data() + middle + 1;
  const char* end = worker.data() + last;
  const auto [stop, error] = std::from_chars(first, end, pid);
  // Zero and negative numbers would name process groups to kill().
  if (error != std::errc() || stop != end || pid <= 0) return std::nullopt;
  return Holder{worker.substr(0, middle), pid};
}

// A process of this host that has ended: asking it for no signal finds no such process.
bool Gone(pid_t pid) {
  return kill(pid, 0) != 0 && errno == ESRCH;
}

// Lets go what the judges of this host's ended processes held, so it is judged now rather than
// when the leases run out. Other hosts' processes cannot be asked: their leases still decide.
// Leases under this process's own number can only be an earlier life's (a container's first
// process is started again with the same one), since its judges have not begun.
void TakeBackFromEnded(Store& store) {
  const std::string host = HostName();
  std::map<pid_t, int> taken;
  for (const std::string& worker : store.LeaseHolders()) {
    const auto holder = HolderOf(worker);
    if (!holder || holder->host != host || (holder->pid != getpid() && !Gone(holder->pid))) {
      continue;
    }
    taken[holder->pid] += store.ReleaseLeases(worker);
  }
  for (const auto& [pid, games] : taken) {
    if (games == 0) continue;  // judged meanwhile, or taken back by another process first
    LogLine("zumbra-board: took back " + std::to_string(games) + (games == 1 ? " game" : " games") +
            " held by process " + std::to_string(pid) + ", which is no longer running");
  }
}

std::vector<Fingerprint> FingerprintsOf(const verify::Verdict& verdict) {
  std::vector<Fingerprint> prints;
  prints.reserve(verdict.fingerprints.size());
  for (const auto& print : verdict.fingerprints) prints.push_back({print.tick, print.hash});
  return prints;
}

}  // namespace

Verifier::Verifier(Store& store, const DailySecret& secret, Metrics& metrics, int workers,
                   int lease_seconds, std::function<void()> on_board_change)
    : store_(store),
      secret_(secret),
      metrics_(metrics),
      lease_seconds_(lease_seconds),
      on_board_change_(std::move(on_board_change)) {
  try {
    TakeBackFromEnded(store_);
  } catch (const std::exception& error) {
    // Not worth refusing to start for: those games come back when their leases run out.
    LogLine(std::string("zumbra-board: could not take back the games of ended processes: ") +
            error.what());
  }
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

bool Verifier::Rest() {
  std::unique_lock lock(mutex_);
  woken_.wait_for(lock, kStoreRetry, [&] { return stopping_; });
  return !stopping_;
}

void Verifier::LetGo(const std::string& name) {
  try {
    store_.ReleaseLeases(name);
  } catch (const std::exception&) {
    // The lease runs out in its time instead.
  }
}

void Verifier::Run(std::string name) {
  std::uint64_t seen = 0;
  for (;;) {
    try {
      if (!JudgeAll(name)) return;
    } catch (const StoreUnavailable& error) {
      // A game claimed and not yet given its verdict stays leased to this judge, and any judge
      // takes it again once the lease runs out; until the store answers, asking it again at
      // once would only fail again.
      StoreAway(name, error);
      if (!Rest()) return;
      continue;
    } catch (const std::exception& error) {
      // A verdict the store refused for a moment (a deadlock between two processes' locks,
      // say) goes back to the queue now rather than when its lease runs out; the judge waits
      // a second first, so a fault that stays costs a line a second, not a loop.
      LogLine("zumbra-board: " + name + ": " + error.what());
      LetGo(name);
      if (!Rest()) return;
      continue;
    }
    if (!Idle(seen)) return;
  }
}

bool Verifier::JudgeAll(const std::string& name) {
  for (;;) {
    const auto claimed = store_.ClaimPending(name, 1, UnixNow(), lease_seconds_);
    StoreBack();
    if (claimed.empty()) return true;
    Judge(claimed.front());
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
  }
}

// One line when the store goes away and one when it is back, however many judges notice.
void Verifier::StoreAway(const std::string& name, const StoreUnavailable& error) {
  std::lock_guard lock(mutex_);
  if (!store_away_) {
    LogLine("zumbra-board: " + name + ": " + error.what() + "; judging waits for the store");
  }
  store_away_ = true;
}

void Verifier::StoreBack() {
  std::lock_guard lock(mutex_);
  if (store_away_) LogLine("zumbra-board: the store answers again; judging goes on");
  store_away_ = false;
}

void Verifier::Judge(const Work& work) {
  const auto started = std::chrono::steady_clock::now();
  const auto verdict = verify::VerifySubmission(work.replay, secret_.OpenAt(work.received));
  metrics_.ObserveVerify(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  if (!verdict.accepted) {
    if (store_.Reject(work.submission_id, verdict.reason)) metrics_.CountSubmission("rejected");
    return;
  }
  const AcceptResult result = store_.AcceptGame(work.submission_id, verdict.score, verdict.ticks,
                                                verdict.daily, FingerprintsOf(verdict));
  const std::string game = std::to_string(result.game);
  switch (result.outcome) {
    case AcceptOutcome::Accepted:
      metrics_.CountSubmission("accepted");
      if (on_board_change_) on_board_change_();
      break;
    case AcceptOutcome::NotPending:
      break;
    // The player's own game again: its answer is that game's verdict (same_as).
    case AcceptOutcome::SameAsOwn:
      if (store_.Reject(work.submission_id, "the same game as your game " + game)) {
        metrics_.CountSubmission("repeated");
      }
      break;
    case AcceptOutcome::SameAsOthers:
      if (store_.Reject(work.submission_id, "the same game as player " +
                                                std::to_string(result.player) + "'s game " + game)) {
        metrics_.CountSubmission("rejected");
      }
      break;
  }
}

}  // namespace zumbra::board
