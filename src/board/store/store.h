#pragma once
// Where the board keeps its players, submissions, replays and ranked entries: one interface,
// kept in SQLite on one machine or in PostgreSQL shared by any number of board processes.
// Everything a process holds besides this is a cache.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zumbra::board {

// A board's name as the API spells it: "all-time", "week" (from Monday 00:00 UTC) and
// "daily" (today's daily swarm). Dated keys name the stored rows: "all-time",
// "week:2026-12-21", "daily:2026-12-24".
struct Player {
  std::int64_t id = 0;
  std::string name;
  std::string token_sha256;  // hex; the token itself is never stored
};

enum class SubmissionStatus { Pending, Accepted, Rejected };

struct Submission {
  std::int64_t id = 0;
  std::int64_t player_id = 0;
  SubmissionStatus status = SubmissionStatus::Pending;
  std::int32_t score = 0;
  std::int32_t ticks = 0;
  std::string reason;       // when rejected
  std::string daily;        // YYYY-MM-DD when a daily game, else empty
  std::int64_t received = 0;  // unix seconds, when the board took it
  bool hidden = false;
  std::string hidden_reason;
  // When rejected as the same game as an accepted game of the same player: that game.
  std::int64_t same_as = 0;
};

// PlayerFull and QueueFull store nothing: the player, or the board, has as many games
// waiting as the limits allow.
enum class SubmitOutcome { Added, SameAsBefore, OtherPlayers, PlayerFull, QueueFull };
struct SubmitResult {
  SubmitOutcome outcome = SubmitOutcome::Added;
  std::int64_t submission_id = 0;  // the new one, or the earlier one of the same player
};

// The queue's bounds, the board's own unless a caller sets others: at most this many
// submissions wait for a verdict, and this many of one player.
struct QueueLimits {
  std::int64_t total = 1000;
  std::int64_t per_player = 10;
};

// A pending submission handed to one verifier until its lease runs out.
struct Work {
  std::int64_t submission_id = 0;
  std::string replay;
  std::int64_t received = 0;
};

// A world the judge computed for a game: its check value at a tick (every 100th and the last).
struct Fingerprint {
  std::int32_t tick = 0;
  std::uint64_t hash = 0;
};
// From this tick on, a world equal to an accepted game's at the same tick is that game: two
// honest games of one daily swarm have parted long before it.
inline constexpr std::int32_t kSameGameFrom = 300;

enum class AcceptOutcome { Accepted, NotPending, SameAsOwn, SameAsOthers };
struct AcceptResult {
  AcceptOutcome outcome = AcceptOutcome::Accepted;
  std::int64_t game = 0;    // for SameAs*: the accepted game it is
  std::int64_t player = 0;  // and that game's player
};

struct Entry {
  std::int64_t rank = 0;
  std::int64_t player_id = 0;
  std::string name;
  std::int32_t score = 0;
  std::int32_t ticks = 0;
  std::int64_t received = 0;       // unix seconds of the game's submission
  std::int64_t submission_id = 0;  // also the replay's id
};

struct BoardPage {
  std::int64_t total = 0;
  std::vector<Entry> entries;
};

struct Counts {
  std::int64_t pending = 0, accepted = 0, rejected = 0;
};

// Raised by any call when the database cannot be reached or does not answer (a server
// stopped, a connection cut, a disk that fails): nothing of the call took effect, and the same
// call may succeed once the database is back, with no restart. The one exception is a
// connection cut while PostgreSQL committed, when nobody can tell whether the change was made;
// the message says so. Every call is safe to repeat: a verdict takes effect once, the same
// replay is the same submission, work claimed and never judged comes back with its lease.
struct StoreUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Store {
 public:
  virtual ~Store() = default;

  // A new player; the name is already checked.
  virtual std::int64_t AddPlayer(const std::string& name, const std::string& token_sha256) = 0;
  virtual std::optional<Player> FindPlayer(std::int64_t id) = 0;
  virtual void RenamePlayer(std::int64_t id, const std::string& name) = 0;

  // Keeps the replay and a pending submission in one transaction, durable before it returns.
  // The same text again from the same player is the earlier submission; from another
  // player it is refused, nothing stored. A new one is counted against `limits` in the same
  // transaction, so processes adding at once never pass them, and takes its turn in the queue
  // (see ClaimPending).
  virtual SubmitResult AddSubmission(std::int64_t player_id, const std::string& replay_sha256,
                                     const std::string& replay, std::int64_t received,
                                     const QueueLimits& limits) = 0;
  SubmitResult AddSubmission(std::int64_t player_id, const std::string& replay_sha256,
                             const std::string& replay, std::int64_t received) {
    return AddSubmission(player_id, replay_sha256, replay, received, QueueLimits{});
  }
  virtual std::optional<Submission> FindSubmission(std::int64_t id) = 0;

  // Up to `count` pending submissions nobody holds, or whose holder's lease ran out (a
  // process that died), leased to `worker` for lease_seconds. The queue is served in rounds
  // across players: a player's first waiting game joins the round being served, each next one
  // the round after their last, and a round's games go oldest first, so a player with ten
  // games waiting gets one judged in each round, however many they sent first.
  virtual std::vector<Work> ClaimPending(const std::string& worker, int count,
                                         std::int64_t now, int lease_seconds) = 0;
  // The verdicts. Each takes effect once: a submission no longer pending is left as it is,
  // and false is returned. Accepting also places the game on its boards (all-time, the
  // week of `received`, the daily of `daily` when not empty), keeping each player's best;
  // a tie goes to the earlier game.
  // A game is its player's: one whose fingerprints from tick kSameGameFrom on (or its last,
  // for a shorter game) hold a world an accepted game, hidden or not, had at the same tick is
  // that game again, and is not accepted. SameAsOwn names the earliest such game when it is
  // the same player's, and keeps it as the submission's same_as; SameAsOthers names another's.
  // The caller then rejects the submission. An accepted game's fingerprints stay with it, and
  // two processes accepting copies of one game at once accept one of them.
  virtual AcceptResult AcceptGame(std::int64_t submission_id, std::int32_t score,
                                  std::int32_t ticks, const std::string& daily,
                                  const std::vector<Fingerprint>& fingerprints) = 0;
  // A game with no fingerprints to compare: true when it was pending.
  bool Accept(std::int64_t submission_id, std::int32_t score, std::int32_t ticks,
              const std::string& daily) {
    return AcceptGame(submission_id, score, ticks, daily, {}).outcome == AcceptOutcome::Accepted;
  }
  // A rejected game's text is dropped with the verdict; its reason, size and hash stay, so
  // the same text again is still the same submission.
  virtual bool Reject(std::int64_t submission_id, const std::string& reason) = 0;

  // Ranks on each board the accepted submission stands on, by dated key.
  virtual std::vector<std::pair<std::string, std::int64_t>> Ranks(std::int64_t submission_id) = 0;
  // A board's rows by rank, hidden games left out; an unknown key is an empty board.
  virtual BoardPage ReadBoard(const std::string& key, std::int64_t offset, int limit) = 0;
  // The player's row and up to `around` rows each side; empty when not on the board.
  virtual BoardPage ReadAround(const std::string& key, std::int64_t player_id, int around) = 0;
  // An accepted, shown game's replay, byte for byte; none for any other submission.
  virtual std::optional<std::string> ReadReplay(std::int64_t submission_id) = 0;
  // The replay of a submission of `player_id`'s while it is kept (pending, or accepted,
  // hidden or not); none for another player's, a rejected one or an unknown one.
  virtual std::optional<std::string> ReadOwnReplay(std::int64_t submission_id,
                                                   std::int64_t player_id) = 0;

  // Moderation: a hidden game leaves every board (the player's next best takes its place)
  // and its replay is no longer served. False when there is no such accepted submission.
  virtual bool Hide(std::int64_t submission_id, const std::string& reason) = 0;
  virtual bool Unhide(std::int64_t submission_id) = 0;
  // Every accepted submission with its replay, oldest first, `count` at a time from `after`.
  virtual std::vector<Work> AcceptedAfter(std::int64_t after, int count) = 0;

  virtual Counts CountSubmissions() = 0;
  // The submissions waiting for a verdict, read from the pending index alone.
  virtual std::int64_t CountPending() = 0;
  // The player's submissions waiting for a verdict, from the same index.
  virtual std::int64_t CountWaiting(std::int64_t player_id) = 0;

  // A number that changes whenever a row of any board, or a name shown on one, may have
  // changed (a game accepted, hidden or shown again, a player renamed), the same for every
  // process sharing the store: a rendered board is good for as long as it stays the same.
  virtual std::int64_t BoardVersion() = 0;

  // The workers holding leases of pending submissions, each named once.
  virtual std::vector<std::string> LeaseHolders() = 0;
  // Ends every lease `worker` holds on pending submissions, so any judge may claim them at
  // once; the number of submissions let go.
  virtual int ReleaseLeases(const std::string& worker) = 0;
};

// Opens "sqlite:PATH" or "postgresql://..." and brings its schema to the current version
// in one transaction. Raises std::runtime_error with a message fit for the operator.
std::unique_ptr<Store> OpenStore(const std::string& url);

}  // namespace zumbra::board
