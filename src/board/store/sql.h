#pragma once
// What the two stores share: the statements, written once with $N parameters, and the
// connection each database gives the store logic (sql_store.cpp) to run them on.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zumbra::board {

// A replay's bytes, kept as a blob so that any byte comes back as it went in.
struct Bytes {
  std::string data;
};
using Value = std::variant<std::nullptr_t, std::int64_t, std::string, Bytes>;
using Row = std::vector<Value>;
using Rows = std::vector<Row>;

std::int64_t IntOf(const Value& value);
std::string TextOf(const Value& value);

enum class Sql {
  SchemaVersion,
  InsertSchemaVersion,
  SetSchemaVersion,
  AddPlayer,
  FindPlayer,
  RenamePlayer,
  LockPlayer,
  AddSubmission,
  SubmissionBySha,
  AddReplay,
  FindSubmission,
  SubmissionForVerdict,
  Claim,
  Replay,
  ShownReplay,
  SetAccepted,
  Reject,
  SetHidden,
  EntryOf,
  InsertEntry,
  UpdateEntry,
  DeleteEntry,
  AddToTotal,
  EntriesOf,
  BestOf,
  CountBefore,
  BoardTotal,
  BoardPage,
  AcceptedAfter,
  CountByStatus,
  CountPending,
  BoardVersion,
  BumpBoardVersion,
  LeaseHolders,
  ReleaseLeases,
  TakeCopyTurn,
  AddFingerprints,
  SameGame,
  DropFingerprints,
  SetSameAs,
  LockQueue,
  QueueFigures,
  DropReplay,
  OwnReplay,
  CountWaiting,
};
inline constexpr int kSqlCount = static_cast<int>(Sql::CountWaiting) + 1;
// AddFingerprints takes this many (tick, hash) pairs after its submission and player.
inline constexpr int kFingerprintsPerInsert = 100;

enum class Dialect { Sqlite, Postgres };
// The statement's text for one database: row locks only where the database has them, and
// SQLite's ?N for $N.
std::string SqlText(Sql which, Dialect dialect);
// A name for the prepared statement, "s7".
std::string SqlName(Sql which);

// One connection; the store logic holds it alone while it runs a transaction on it.
class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  // A write transaction waits for other writers instead of failing half-way.
  virtual void Begin(bool write) = 0;
  virtual void Commit() = 0;
  virtual void Rollback() noexcept = 0;
  virtual Rows Run(Sql which, const std::vector<Value>& params) = 0;
  // Unprepared SQL for the schema's migrations, inside the open transaction.
  virtual void Execute(const std::string& script) = 0;
  // Keeps other processes from migrating the schema until this transaction ends.
  virtual void LockSchema() = 0;
  // The schema, version by version: entry N brings version N to N + 1.
  virtual const std::vector<std::string>& Migrations() const = 0;
};

}  // namespace zumbra::board
