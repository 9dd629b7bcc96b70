/*
 * Turns the store's operations into SQL transactions and maps the rows that come back to the
 * store's types. A submission is queued as pending, leased to a worker by a claim, then settled by
 * an accept or a reject; accepting or hiding a game also changes the boards and bumps their
 * version. Lasting state is in the database, and the connection pool is the one thing callers
 * share in memory. Work that changes a game and its boards locks the submission first, then the
 * player, and the version row last. The schema has to be migrated before a store is made over the
 * connections.
 */
#include "board/store/sql_store.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "board/store/board_keys.h"
#include "board/store/board_rows.h"
#include "board/store/same_game.h"
#include "board/store/sql_transaction.h"

namespace zumbra::board {
namespace {

// The status column's values. The statements and the partial indexes spell the same numbers out as
// literals, so a change here has to be made there too.
constexpr std::int64_t kPending = 0, kAccepted = 1, kRejected = 2;

// In each method the connection's lease is declared before the transaction, so an early return or
// an exception rolls back first and only then gives the connection back. A method must not call
// another public one while it holds its lease: with a single connection the inner call would wait
// forever.
class SqlStore final : public Store {
 public:
  explicit SqlStore(std::vector<std::unique_ptr<SqlConnection>> connections)
      : pool_(std::move(connections)) {}

  std::int64_t AddPlayer(const std::string& name, const std::string& token_sha256) override {
    auto conn = pool_.Take();
    Transaction txn(*conn, true);
    const std::int64_t id = IntOf(txn.Run(Sql::AddPlayer, {name, token_sha256})[0][0]);
    txn.Commit();
    return id;
  }

  std::optional<Player> FindPlayer(std::int64_t id) override {
    auto conn = pool_.Take();
    Transaction txn(*conn, false);
    const Rows rows = txn.Run(Sql::FindPlayer, {id});
    txn.Commit();
    if (rows.empty()) return std::nullopt;
    return Player{id, TextOf(rows[0][0]), TextOf(rows[0][1])};
  }

  void RenamePlayer(std::int64_t id, const std::string& name) override {
    auto conn = pool_.Take();
    Transaction txn(*conn, true);
    txn.Run(Sql::RenamePlayer, {id, name});
    // Board pages carry names, so a rename puts rendered boards out of date though no rank moves.
    // The bump happens even when the id matches no player.
    txn.Run(Sql::BumpBoardVersion);
    txn.Commit();
  }

  SubmitResult AddSubmission(std::int64_t player_id, const std::string& replay_sha256,
                             const std::string& replay, std::int64_t received,
                             const QueueLimits& limits) override {
    auto conn = pool_.Take();
    Transaction txn(*conn, true);
    // Under the queue's lock no other submission is added before this one commits, so what
    // it finds of the text and counts of the queue stays true until then.
    txn.Run(Sql::LockQueue);
    // Looked up before the limits, so a player whose queue is full still gets the earlier id when
    // sending the same text again. Rejected games count as well, since their rows stay.
    const Rows earlier = txn.Run(Sql::SubmissionBySha, {replay_sha256});
    if (!earlier.empty()) {
      txn.Commit();
      if (IntOf(earlier[0][1]) != player_id) return {SubmitOutcome::OtherPlayers, 0};
      return {SubmitOutcome::SameAsBefore, IntOf(earlier[0][0])};
    }
    // Columns: all pending games, this player's pending games, the lowest pending turn, and one
    // past the player's highest. With per_player at 3 a third waiting game is taken and a fourth
    // refused; when both limits are reached the player's is the one reported.
    const Row queue = txn.Run(Sql::QueueFigures, {player_id}).at(0);
    if (IntOf(queue[1]) >= limits.per_player) return {SubmitOutcome::PlayerFull, 0};
    if (IntOf(queue[0]) >= limits.total) return {SubmitOutcome::QueueFull, 0};
    // The round being served, unless the player has a game waiting in it or later already.
    const std::int64_t turn = std::max(IntOf(queue[2]), IntOf(queue[3]));
    const std::int64_t id =
        IntOf(txn.Run(Sql::AddSubmission, {player_id, replay_sha256, received,
                                           static_cast<std::int64_t>(replay.size()), turn})
                  .at(0)
                  .at(0));
    // In the same transaction as its row, so a pending submission always has the text that
    // ClaimPending reads with at(0).
    txn.Run(Sql::AddReplay, {id, Bytes{replay}});
    txn.Commit();
    return {SubmitOutcome::Added, id};
  }

  std::optional<Submission> FindSubmission(std::int64_t id) override {
    auto conn = pool_.Take();
    Transaction txn(*conn, false);
    const Rows rows = txn.Run(Sql::FindSubmission, {id});
    txn.Commit();
    if (rows.empty()) return std::nullopt;
    const Row& row = rows[0];
    const std::int64_t status = IntOf(row[1]);
    // Filled by position, so the order of the SELECT's columns and of these fields must change
    // together. A NULL same_as becomes 0 through IntOf.
    return Submission{id,
                      IntOf(row[0]),
                      status == kAccepted   ? SubmissionStatus::Accepted
                      : status == kRejected ? SubmissionStatus::Rejected
                                            : SubmissionStatus::Pending,
                      static_cast<std::int32_t>(IntOf(row[2])),
                      static_cast<std::int32_t>(IntOf(row[3])),
                      TextOf(row[4]),
                      TextOf(row[5]),
                      IntOf(row[6]),
                      IntOf(row[7]) != 0,
                      TextOf(row[8]),
                      IntOf(row[9])};
  }

  std::vector<Work> ClaimPending(const std::string& worker, int count, std::int64_t now,
                                 int lease_seconds) override {
    auto conn = pool_.Take();
    Transaction txn(*conn, true);
    std::vector<std::pair<std::int64_t, Work>> turns;
    // A claim at 1000 for 60 seconds sets lease_until to 1060, and from 1060 on the row can be
    // claimed again. A negative count is raised to 0 because SQLite reads a negative LIMIT as no
    // limit.
    for (const Row& row : txn.Run(
             Sql::Claim, {worker, now + lease_seconds, now, std::max<std::int64_t>(count, 0)})) {
      const std::int64_t id = IntOf(row[0]);
      turns.emplace_back(IntOf(row[2]),
                         Work{id, TextOf(txn.Run(Sql::Replay, {id}).at(0)[0]), IntOf(row[1])});
    }
    txn.Commit();
    // In the queue's order, which RETURNING does not keep.
    std::sort(turns.begin(), turns.end(), [](const auto& a, const auto& b) {
      // Rows (turn 2, id 7), (turn 1, id 9) and (turn 1, id 4) come out as ids 4, 9, 7.
      return std::pair(a.first, a.second.submission_id) <
             std::pair(b.first, b.second.submission_id);
    });
    std::vector<Work> work;
    for (auto& [turn, item] : turns) work.push_back(std::move(item));
    return work;
  }

  AcceptResult AcceptGame(std::int64_t submission_id, std::int32_t score, std::int32_t ticks,
                          const std::string& daily,
                          const std::vector<Fingerprint>& fingerprints) override {
    auto conn = pool_.Take();
    Transaction txn(*conn, true);
    // The row stays locked until the transaction ends, so of two verdicts on one game the second
    // waits and then finds it no longer pending. The lease is not compared: a worker whose lease
    // ran out can still deliver the first verdict.
    const Rows rows = txn.Run(Sql::SubmissionForVerdict, {submission_id});
    if (rows.empty() || IntOf(rows[0][1]) != kPending) return {AcceptOutcome::NotPending};
    const Standing game{submission_id, IntOf(rows[0][0]), score, ticks, IntOf(rows[0][2])};
    if (const AcceptResult same = FindSameGame(txn, game, fingerprints);
        same.outcome != AcceptOutcome::Accepted) {
      // Commits, unlike the NotPending return above, so whatever FindSameGame wrote in this
      // transaction is kept.
      txn.Commit();
      return same;
    }
    const std::vector<std::string> keys = BoardKeys(game.received, daily);
    // SetHidden takes the same lock before it touches entries, so changes to one player's
    // standings from different games happen one after another.
    txn.Run(Sql::LockPlayer, {game.player_id});
    // BestOf compares the week column with a board's key, so BoardKeys has to keep the week's key
    // at index 1.
    txn.Run(Sql::SetAccepted, {submission_id, game.score, game.ticks, daily, keys[1]});
    // The version's row last: every writer queues on it, so it is held for the commit alone.
    if (PlaceOnAll(txn, keys, game)) txn.Run(Sql::BumpBoardVersion);
    txn.Commit();
    return {};
  }

  bool Reject(std::int64_t submission_id, const std::string& reason) override {
    auto conn = pool_.Take();
    Transaction txn(*conn, true);
    // The statement tests for pending and changes the row in one step; a returned id means this
    // call did the rejecting. Only then is the text dropped, so a late reject cannot remove an
    // accepted game's replay.
    const bool rejected = !txn.Run(Sql::Reject, {submission_id, reason}).empty();
    if (rejected) txn.Run(Sql::DropReplay, {submission_id});
    txn.Commit();
    return rejected;
  }

  std::vector<std::pair<std::string, std::int64_t>> Ranks(std::int64_t submission_id) override {
    auto conn = pool_.Take();
    Transaction txn(*conn, false);
    std::vector<std::pair<std::string, std::int64_t>> ranks;
    // A board holds one entry per player, so a game that is not its player's entry anywhere gives
    // an empty list.
    for (const Row& row : txn.Run(Sql::EntriesOf, {submission_id})) {
      const std::string key = TextOf(row[0]);
      ranks.emplace_back(key, RankOf(txn, key, row[1], row[2], submission_id));
    }
    txn.Commit();
    return ranks;
  }

  BoardPage ReadBoard(const std::string& key, std::int64_t offset, int limit) override {
    auto conn = pool_.Take();
    Transaction txn(*conn, false);
    BoardPage page = ReadPage(txn, key, std::max<std::int64_t>(offset, 0), limit);
    txn.Commit();
    return page;
  }

  BoardPage ReadAround(const std::string& key, std::int64_t player_id, int around) override {
    auto conn = pool_.Take();
    Transaction txn(*conn, false);
    const Rows held = txn.Run(Sql::EntryOf, {key, player_id});
    BoardPage page;
    if (!held.empty()) {
      const std::int64_t side = std::max(around, 0);
      const std::int64_t rank = RankOf(txn, key, held[0][1], held[0][2], IntOf(held[0][0]));
      // Ranks count from 1 and offsets from 0. Rank 10 with 2 around gives first 7 and a limit of
      // 10 - 7 + 2 = 5, which is ranks 8 to 12; rank 3 with 5 around is cut off at the top, giving
      // first 0 and limit 8.
      const std::int64_t first = std::max<std::int64_t>(rank - 1 - side, 0);
      page = ReadPage(txn, key, first, rank - first + side);
    }
    txn.Commit();
    return page;
  }

  std::optional<std::string> ReadReplay(std::int64_t submission_id) override {
    auto conn = pool_.Take();
    Transaction txn(*conn, false);
    // Finds accepted games that are not hidden; a pending, hidden or unknown id all give nullopt
    // alike.
    const Rows rows = txn.Run(Sql::ShownReplay, {submission_id});
    txn.Commit();
    if (rows.empty()) return std::nullopt;
    return TextOf(rows[0][0]);
  }

  std::optional<std::string> ReadOwnReplay(std::int64_t submission_id,
                                           std::int64_t player_id) override {
    auto conn = pool_.Take();
    Transaction txn(*conn, false);
    // Tests the owner but neither status nor hiding, so players can read their own pending and
    // hidden games. A rejected game gives nullopt, its text being gone.
    const Rows rows = txn.Run(Sql::OwnReplay, {submission_id, player_id});
    txn.Commit();
    if (rows.empty()) return std::nullopt;
    return TextOf(rows[0][0]);
  }

  bool Hide(std::int64_t submission_id, const std::string& reason) override {
    return SetHidden(submission_id, true, reason);
  }
  bool Unhide(std::int64_t submission_id) override { return SetHidden(submission_id, false, ""); }

  std::vector<Work> AcceptedAfter(std::int64_t after, int count) override {
    auto conn = pool_.Take();
    Transaction txn(*conn, false);
    std::vector<Work> work;
    // Pages by id: pass the last id received to get the next batch. Hidden games are included.
    for (const Row& row : txn.Run(Sql::AcceptedAfter, {after, std::max<std::int64_t>(count, 0)})) {
      work.push_back(Work{IntOf(row[0]), TextOf(row[1]), IntOf(row[2])});
    }
    txn.Commit();
    return work;
  }

  Counts CountSubmissions() override {
    auto conn = pool_.Take();
    Transaction txn(*conn, false);
    Counts counts;
    for (const Row& row : txn.Run(Sql::CountByStatus)) {
      const std::int64_t status = IntOf(row[0]), count = IntOf(row[1]);
      (status == kAccepted   ? counts.accepted
       : status == kRejected ? counts.rejected
                             : counts.pending) += count;
    }
    txn.Commit();
    return counts;
  }

  std::int64_t CountPending() override { return ReadNumber(Sql::CountPending); }
  std::int64_t CountWaiting(std::int64_t player_id) override {
    return ReadNumber(Sql::CountWaiting, {player_id});
  }
  std::int64_t BoardVersion() override { return ReadNumber(Sql::BoardVersion); }

  std::vector<std::string> LeaseHolders() override {
    auto conn = pool_.Take();
    Transaction txn(*conn, false);
    std::vector<std::string> workers;
    // Lists workers whose leases have run out too, as long as their games are still pending and
    // unclaimed by another.
    for (const Row& row : txn.Run(Sql::LeaseHolders)) workers.push_back(TextOf(row[0]));
    txn.Commit();
    return workers;
  }

  int ReleaseLeases(const std::string& worker) override {
    auto conn = pool_.Take();
    Transaction txn(*conn, true);
    // The rows go back to having no lease, so the next claim can take them without waiting for the
    // old expiry.
    const auto released = static_cast<int>(txn.Run(Sql::ReleaseLeases, {worker}).size());
    txn.Commit();
    return released;
  }

 private:
  // Hiding takes the game off every board it stands on, each time putting the player's next
  // best in its place; showing it again places it as Accept did.
  bool SetHidden(std::int64_t submission_id, bool hidden, const std::string& reason) {
    auto conn = pool_.Take();
    Transaction txn(*conn, true);
    const Rows rows = txn.Run(Sql::SubmissionForVerdict, {submission_id});
    // Only accepted games can be hidden or shown. Repeating a hide still returns true and stores
    // the new reason.
    if (rows.empty() || IntOf(rows[0][1]) != kAccepted) return false;
    const Row& row = rows[0];
    const Standing game{submission_id, IntOf(row[0]), IntOf(row[3]), IntOf(row[4]), IntOf(row[2])};
    txn.Run(Sql::LockPlayer, {game.player_id});
    // Set before the boards are touched: BestOf skips hidden games, and would otherwise offer this
    // same game as the player's next best.
    txn.Run(Sql::SetHidden, {submission_id, std::int64_t{hidden}, reason});
    bool changed = false;
    if (hidden) {
      // Run returns all its rows at once, so Replace can change the entries while this loop goes
      // over them.
      for (const Row& entry : txn.Run(Sql::EntriesOf, {submission_id})) {
        Replace(txn, TextOf(entry[0]), game.player_id);
        changed = true;
      }
    } else {
      // Built from the stored received time and daily, the same inputs AcceptGame used, so the
      // game returns to the same boards.
      changed = PlaceOnAll(txn, BoardKeys(game.received, TextOf(row[5])), game);
    }
    if (changed) txn.Run(Sql::BumpBoardVersion);
    txn.Commit();
    return true;
  }

  std::int64_t ReadNumber(Sql which, const std::vector<Value>& params = {}) {
    auto conn = pool_.Take();
    Transaction txn(*conn, false);
    // Fits only statements that always yield a row, such as a bare COUNT or the single
    // board_version row; with no row at() throws std::out_of_range.
    const std::int64_t number = IntOf(txn.Run(which, params).at(0).at(0));
    txn.Commit();
    return number;
  }

  ConnectionPool pool_;
};

}  // namespace

ConnectionPool::ConnectionPool(std::vector<std::unique_ptr<SqlConnection>> connections)
    : all_(std::move(connections)) {
  // free_ points at connections that all_ owns for the pool's whole life. A pool built with none
  // would leave every Take waiting.
  for (const auto& connection : all_) free_.push_back(connection.get());
}

ConnectionPool::Lease ConnectionPool::Take() {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [this] { return !free_.empty(); });
  // The connection given back last is handed out first. The lease refers to the pool, so it must
  // end before the pool does.
  SqlConnection* connection = free_.back();
  free_.pop_back();
  return Lease(*this, *connection);
}

void ConnectionPool::Give(SqlConnection& connection) {
  {
    const std::lock_guard lock(mutex_);
    free_.push_back(&connection);
  }
  // Notified after the mutex is released, so the woken caller does not run straight into it; one
  // connection came back, so one waiter is enough.
  freed_.notify_one();
}

void Migrate(SqlConnection& connection) {
  Transaction txn(connection, true);
  // Taken before the version is read: otherwise two processes starting together could read the
  // same version and both run the same migrations.
  connection.LockSchema();
  // The table has to exist before the SELECT below can run on a new database.
  connection.Execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  const Rows rows = txn.Run(Sql::SchemaVersion);
  const std::int64_t known = static_cast<std::int64_t>(connection.Migrations().size());
  const std::int64_t version = rows.empty() ? 0 : IntOf(rows[0][0]);
  if (version > known) {
    throw std::runtime_error("the board's database has schema version " + std::to_string(version) +
                             ", newer than this program's " + std::to_string(known));
  }
  // Version N means entries 0 to N - 1 have run: at version 2 with 4 known, entries 2 and 3 run
  // and 4 is stored. If one fails, the rollback leaves the old version and schema.
  for (std::int64_t next = version; next < known; ++next) {
    connection.Execute(connection.Migrations()[static_cast<std::size_t>(next)]);
  }
  // A new database has no version row to update, so its first one is inserted.
  txn.Run(rows.empty() ? Sql::InsertSchemaVersion : Sql::SetSchemaVersion, {known});
  txn.Commit();
}

std::unique_ptr<Store> MakeSqlStore(std::vector<std::unique_ptr<SqlConnection>> connections) {
  return std::make_unique<SqlStore>(std::move(connections));
}

}  // namespace zumbra::board
