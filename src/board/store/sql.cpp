#include "board/store/sql.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace zumbra::board {
namespace {

// Every statement; {LOCK} marks a row lock PostgreSQL needs between processes, where SQLite's
// writers hold the whole database (BEGIN IMMEDIATE) instead.
struct Statement {
  Sql which;
  std::string_view text;
};

constexpr std::array<Statement, kSqlCount> kStatements = {{
    {Sql::SchemaVersion, "SELECT version FROM schema_version"},
    {Sql::InsertSchemaVersion, "INSERT INTO schema_version (version) VALUES ($1)"},
    {Sql::SetSchemaVersion, "UPDATE schema_version SET version = $1"},
    {Sql::AddPlayer, "INSERT INTO players (name, token_sha256) VALUES ($1, $2) RETURNING id"},
    {Sql::FindPlayer, "SELECT name, token_sha256 FROM players WHERE id = $1"},
    {Sql::RenamePlayer, "UPDATE players SET name = $2 WHERE id = $1"},
    {Sql::LockPlayer, "SELECT id FROM players WHERE id = $1{LOCK}"},
    {Sql::AddSubmission,
     "INSERT INTO submissions (player_id, replay_sha256, received, size, turn) "
     "VALUES ($1, $2, $3, $4, $5) RETURNING id"},
    {Sql::SubmissionBySha, "SELECT id, player_id FROM submissions WHERE replay_sha256 = $1"},
    {Sql::AddReplay, "INSERT INTO replays (submission_id, text) VALUES ($1, $2)"},
    {Sql::FindSubmission,
     "SELECT player_id, status, score, ticks, reason, daily, received, hidden, hidden_reason, "
     "same_as FROM submissions WHERE id = $1"},
    {Sql::SubmissionForVerdict,
     "SELECT player_id, status, received, score, ticks, daily FROM submissions "
     "WHERE id = $1{LOCK}"},
    // Pending work nobody holds or whose lease ran out, by turn along the queue's index; SKIP
    // LOCKED lets another process's claim in the same moment take the next rows instead of
    // waiting for these.
    {Sql::Claim,
     "UPDATE submissions SET lease_worker = $1, lease_until = $2 WHERE id IN ("
     "SELECT id FROM submissions WHERE status = 0 AND (lease_until IS NULL OR lease_until <= $3) "
     "ORDER BY turn, id LIMIT $4{SKIP}) RETURNING id, received, turn"},
    {Sql::Replay, "SELECT text FROM replays WHERE submission_id = $1"},
    {Sql::ShownReplay,
     "SELECT r.text FROM replays r JOIN submissions s ON s.id = r.submission_id "
     "WHERE r.submission_id = $1 AND s.status = 1 AND s.hidden = 0"},
    {Sql::SetAccepted,
     "UPDATE submissions SET status = 1, score = $2, ticks = $3, daily = $4, week = $5, "
     "lease_worker = NULL, lease_until = NULL WHERE id = $1"},
    {Sql::Reject,
     "UPDATE submissions SET status = 2, reason = $2, lease_worker = NULL, lease_until = NULL "
     "WHERE id = $1 AND status = 0 RETURNING id"},
    {Sql::SetHidden, "UPDATE submissions SET hidden = $2, hidden_reason = $3 WHERE id = $1"},
    {Sql::EntryOf,
     "SELECT submission_id, score, received FROM entries WHERE board = $1 AND player_id = $2"},
    {Sql::InsertEntry,
     "INSERT INTO entries (board, player_id, submission_id, score, ticks, received) "
     "VALUES ($1, $2, $3, $4, $5, $6)"},
    {Sql::UpdateEntry,
     "UPDATE entries SET submission_id = $3, score = $4, ticks = $5, received = $6 "
     "WHERE board = $1 AND player_id = $2"},
    {Sql::DeleteEntry, "DELETE FROM entries WHERE board = $1 AND player_id = $2"},
    {Sql::AddToTotal,
     "INSERT INTO board_totals (board, total) VALUES ($1, $2) "
     "ON CONFLICT (board) DO UPDATE SET total = board_totals.total + excluded.total"},
    {Sql::EntriesOf,
     "SELECT board, score, received FROM entries WHERE submission_id = $1 ORDER BY board"},
    // The player's best other shown game on one board; ties go to the earlier game.
    {Sql::BestOf,
     "SELECT id, score, ticks, received FROM submissions WHERE player_id = $1 AND status = 1 "
     "AND hidden = 0 AND ($2 = 'all-time' OR week = $2 OR ('daily:' || daily) = $2) "
     "ORDER BY score DESC, received, id LIMIT 1"},
    // Two ranges of the rank index rather than one filter over the whole board.
    {Sql::CountBefore,
     "SELECT (SELECT COUNT(*) FROM entries WHERE board = $1 AND score > $2) + "
     "(SELECT COUNT(*) FROM entries WHERE board = $1 AND score = $2 AND "
     "(received, submission_id) < ($3, $4))"},
    {Sql::BoardTotal, "SELECT total FROM board_totals WHERE board = $1"},
    // The page first, from the rank index alone; only its rows then look up their names,
    // one key each, whatever the planner thinks of the players table.
    {Sql::BoardPage,
     "SELECT e.player_id, (SELECT name FROM players WHERE id = e.player_id), e.score, e.ticks, "
     "e.received, e.submission_id FROM (SELECT player_id, score, ticks, received, submission_id "
     "FROM entries WHERE board = $1 ORDER BY score DESC, received, submission_id "
     "LIMIT $2 OFFSET $3) e ORDER BY e.score DESC, e.received, e.submission_id"},
    {Sql::AcceptedAfter,
     "SELECT s.id, r.text, s.received FROM submissions s JOIN replays r "
     "ON r.submission_id = s.id WHERE s.status = 1 AND s.id > $1 ORDER BY s.id LIMIT $2"},
    {Sql::CountByStatus, "SELECT status, COUNT(*) FROM submissions GROUP BY status"},
    // Its condition is the pending index's own, so the count walks that small index alone.
    {Sql::CountPending, "SELECT COUNT(*) FROM submissions WHERE status = 0"},
    {Sql::BoardVersion, "SELECT version FROM board_version"},
    {Sql::BumpBoardVersion, "UPDATE board_version SET version = version + 1"},
    {Sql::LeaseHolders,
     "SELECT DISTINCT lease_worker FROM submissions WHERE status = 0 AND lease_worker IS NOT NULL "
     "ORDER BY lease_worker"},
    {Sql::ReleaseLeases,
     "UPDATE submissions SET lease_worker = NULL, lease_until = NULL "
     "WHERE status = 0 AND lease_worker = $1 RETURNING id"},
    // One row every accept locks before it looks for its game among the others: two processes
    // each accepting a copy of one game would otherwise not see each other's fingerprints.
    {Sql::TakeCopyTurn, "SELECT id FROM copy_turn{LOCK}"},
    // A short last batch repeats its last pair, which the key takes once.
    {Sql::AddFingerprints,
     "INSERT INTO fingerprints (submission_id, player_id, tick, hash) VALUES {FINGERPRINTS} "
     "ON CONFLICT DO NOTHING"},
    // The earliest other game whose world equals one of this game's at the same tick, each
    // found through the (tick, hash) index.
    {Sql::SameGame,
     "SELECT o.submission_id, o.player_id FROM fingerprints n JOIN fingerprints o "
     "ON o.tick = n.tick AND o.hash = n.hash AND o.submission_id <> n.submission_id "
     "WHERE n.submission_id = $1 AND (n.tick >= $2 OR n.tick = $3) "
     "ORDER BY o.submission_id LIMIT 1"},
    {Sql::DropFingerprints, "DELETE FROM fingerprints WHERE submission_id = $1"},
    {Sql::SetSameAs, "UPDATE submissions SET same_as = $2 WHERE id = $1"},
    // The one row every submission locks while it counts the queue and joins it, so that
    // processes adding at once never pass its limits (SQLite's writer lock does the same).
    {Sql::LockQueue, "SELECT id FROM submission_queue{LOCK}"},
    // What a new submission is counted against and the turn it takes: the queue's length, the
    // player's, the round being served and the round after the player's last, each from the
    // pending indexes.
    {Sql::QueueFigures,
     "SELECT (SELECT COUNT(*) FROM submissions WHERE status = 0), "
     "(SELECT COUNT(*) FROM submissions WHERE status = 0 AND player_id = $1), "
     "(SELECT COALESCE(MIN(turn), 0) FROM submissions WHERE status = 0), "
     "(SELECT COALESCE(MAX(turn) + 1, 0) FROM submissions WHERE status = 0 AND player_id = $1)"},
    {Sql::DropReplay, "DELETE FROM replays WHERE submission_id = $1"},
    {Sql::OwnReplay,
     "SELECT r.text FROM replays r JOIN submissions s ON s.id = r.submission_id "
     "WHERE r.submission_id = $1 AND s.player_id = $2"},
    {Sql::CountWaiting, "SELECT COUNT(*) FROM submissions WHERE status = 0 AND player_id = $1"},
}};

// Each statement at its own number, so that the table and the enum cannot drift apart.
constexpr bool InOrder() {
  for (std::size_t i = 0; i < kStatements.size(); ++i) {
    if (static_cast<std::size_t>(kStatements[i].which) != i) return false;
  }
  return true;
}
static_assert(InOrder());

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// "($1, $2, $3, $4), ($1, $2, $5, $6), ...": the rows of AddFingerprints.
std::string FingerprintRows() {
  std::string rows;
  for (int i = 0; i < kFingerprintsPerInsert; ++i) {
    if (i > 0) rows += ", ";
    rows += "($1, $2, $" + std::to_string(3 + 2 * i) + ", $" + std::to_string(4 + 2 * i) + ")";
  }
  return rows;
}

}  // namespace

std::int64_t IntOf(const Value& value) {
  if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
  if (std::holds_alternative<std::nullptr_t>(value)) return 0;
  throw std::runtime_error("the board's store holds text where a number belongs");
}

std::string TextOf(const Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* bytes = std::get_if<Bytes>(&value)) return bytes->data;
  if (std::holds_alternative<std::nullptr_t>(value)) return {};
  throw std::runtime_error("the board's store holds a number where text belongs");
}

std::string SqlText(Sql which, Dialect dialect) {
  std::string text(kStatements[static_cast<std::size_t>(which)].text);
  const bool postgres = dialect == Dialect::Postgres;
  ReplaceAll(text, "{LOCK}", postgres ? " FOR UPDATE" : "");
  ReplaceAll(text, "{SKIP}", postgres ? " FOR UPDATE SKIP LOCKED" : "");
  ReplaceAll(text, "{FINGERPRINTS}", FingerprintRows());
  if (!postgres) ReplaceAll(text, "$", "?");
  return text;
}

std::string SqlName(Sql which) {
  return "s" + std::to_string(static_cast<int>(which));
}

}  // namespace zumbra::board
