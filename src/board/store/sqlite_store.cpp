#include "board/store/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "board/store/sql.h"
#include "board/store/sql_store.h"

namespace zumbra::board {
namespace {

// Writers wait this long for another process's write to end before the call fails.
constexpr int kBusyMilliseconds = 10000;
// TurnOnWal sleeps this long between tries, so it makes up to 2000 sleeps before it gives up.
constexpr int kWalRetryMilliseconds = 5;

const std::vector<std::string> kMigrations = {
    R"(CREATE TABLE players (
         id INTEGER PRIMARY KEY, name TEXT NOT NULL, token_sha256 TEXT NOT NULL);
       CREATE TABLE submissions (
         id INTEGER PRIMARY KEY,
         player_id INTEGER NOT NULL REFERENCES players (id),
         replay_sha256 TEXT NOT NULL UNIQUE,
         received INTEGER NOT NULL,
         status INTEGER NOT NULL DEFAULT 0,
         score INTEGER NOT NULL DEFAULT 0,
         ticks INTEGER NOT NULL DEFAULT 0,
         reason TEXT NOT NULL DEFAULT '',
         daily TEXT NOT NULL DEFAULT '',
         week TEXT NOT NULL DEFAULT '',
         hidden INTEGER NOT NULL DEFAULT 0,
         hidden_reason TEXT NOT NULL DEFAULT '',
         lease_worker TEXT,
         lease_until INTEGER);
       CREATE INDEX submissions_pending ON submissions (id) WHERE status = 0;
       CREATE INDEX submissions_player ON submissions (player_id);
       CREATE TABLE replays (
         submission_id INTEGER PRIMARY KEY REFERENCES submissions (id), text BLOB NOT NULL);
       CREATE TABLE entries (
         board TEXT NOT NULL,
         player_id INTEGER NOT NULL REFERENCES players (id),
         submission_id INTEGER NOT NULL REFERENCES submissions (id),
         score INTEGER NOT NULL,
         ticks INTEGER NOT NULL,
         received INTEGER NOT NULL,
         PRIMARY KEY (board, player_id));
       -- Holds every column a page reads, so a page and a rank walk the index alone.
       CREATE INDEX entries_rank
         ON entries (board, score DESC, received, submission_id, player_id, ticks);
       CREATE INDEX entries_submission ON entries (submission_id);
       CREATE TABLE board_totals (board TEXT PRIMARY KEY, total INTEGER NOT NULL);)",
    // One row that every change to a board's rows or to a name on them bumps, in the same
    // transaction, so each process knows when the boards it rendered are out of date.
    R"(CREATE TABLE board_version (version INTEGER NOT NULL);
       INSERT INTO board_version (version) VALUES (1);)",
    // A game is its player's: the worlds the judge computed for each accepted game, found by
    // tick and world, and the one row whose lock an accept takes before it looks them up.
    R"(CREATE TABLE fingerprints (
         submission_id INTEGER NOT NULL REFERENCES submissions (id),
         player_id INTEGER NOT NULL,
         tick INTEGER NOT NULL,
         hash INTEGER NOT NULL,
         PRIMARY KEY (submission_id, tick, hash)) WITHOUT ROWID;
       CREATE INDEX fingerprints_world ON fingerprints (tick, hash, submission_id, player_id);
       CREATE TABLE copy_turn (id INTEGER PRIMARY KEY);
       INSERT INTO copy_turn (id) VALUES (1);
       ALTER TABLE submissions ADD COLUMN same_as INTEGER;)",
    // Bounded storage and fair judging: each submission's size, which stays when a rejected
    // game's text is dropped (those already judged are dropped here); its turn in the queue,
    // whose index, taking the pending index's place, is the order of claims and counts what
    // waits; each player's waiting games by turn; the row a submission locks to count the queue.
    R"(ALTER TABLE submissions ADD COLUMN size INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE submissions ADD COLUMN turn INTEGER NOT NULL DEFAULT 0;
       UPDATE submissions SET size = COALESCE(
         (SELECT length(text) FROM replays WHERE submission_id = submissions.id), 0);
       DELETE FROM replays WHERE submission_id IN (SELECT id FROM submissions WHERE status = 2);
       DROP INDEX submissions_pending;
       CREATE INDEX submissions_queue ON submissions (turn, id) WHERE status = 0;
       CREATE INDEX submissions_waiting ON submissions (player_id, turn) WHERE status = 0;
       CREATE TABLE submission_queue (id INTEGER PRIMARY KEY);
       INSERT INTO submission_queue (id) VALUES (1);)",
};

// The failures that say the file or its disk is away for now rather than that the call is
// wrong: another process holding the lock past the busy timeout, a disk that fails or is full,
// a file that cannot be opened or written. The same call may succeed once that has passed.
bool Unavailable(int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
      return true;
    default:
      return false;
  }
}

[[noreturn]] void Raise(int code, const std::string& message) {
  if (Unavailable(code)) throw StoreUnavailable(message);
  throw std::runtime_error(message);
}

// A new database is made readable by its owner alone, whatever the umask: SQLite would make
// it 0644, and its -wal and -shm files take the database file's mode. One already there is
// left as its operator set it, and a file that cannot be made is SQLite's to report.
void CreatePrivately(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
}

class SqliteConnection final : public SqlConnection {
 public:
  explicit SqliteConnection(const std::string& path) : path_(path) {
    CreatePrivately(path);
    const int opened =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
      const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
      sqlite3_close(db_);
      Raise(opened, path + ": " + message);
    }
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
    try {
      TurnOnWal();
      // FULL: a submission is on the disk before the call that took it returns.
      Execute("PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON");
    } catch (...) {
      sqlite3_close(db_);
      throw;
    }
  }
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;
  ~SqliteConnection() override {
    for (sqlite3_stmt* statement : prepared_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }

  // IMMEDIATE takes the write lock at once, so a write never fails half-way for a lock.
  void Begin(bool write) override { Execute(write ? "BEGIN IMMEDIATE" : "BEGIN"); }
  void Commit() override { Execute("COMMIT"); }
  // The result is ignored: this runs from a destructor, and SQLite may already have ended the
  // transaction itself after some errors.
  void Rollback() noexcept override { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

  Rows Run(Sql which, const std::vector<Value>& params) override {
    sqlite3_stmt* statement = Prepared(which);
    // Reset even when a step fails, so the cached statement holds no lock or old values.
    struct Reset {
      sqlite3_stmt* statement;
      ~Reset() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
      }
    } reset{statement};
    // SQLite numbers parameters from 1, so params[0] goes to ?1.
    for (std::size_t i = 0; i < params.size(); ++i)
      Bind(statement, static_cast<int>(i) + 1, params[i]);
    Rows rows;
    // Any result other than a row or the end throws, and the rows read so far are dropped.
    for (int step; (step = sqlite3_step(statement)) != SQLITE_DONE;) {
      if (step != SQLITE_ROW) Fail();
      rows.push_back(ReadRow(statement));
    }
    return rows;
  }

  void Execute(const std::string& script) override {
    // sqlite3_exec runs every statement in the script in turn and stops at the first error, so a
    // whole migration goes through in one call.
    if (sqlite3_exec(db_, script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
  }
  void LockSchema() override {}  // BEGIN IMMEDIATE holds every other writer off already
  const std::vector<std::string>& Migrations() const override { return kMigrations; }

 private:
  // Turning WAL on needs the file to itself for a moment, and SQLite's busy wait does not
  // cover that step: two processes opening a new file at once would see "database is locked".
  void TurnOnWal() {
    // waited adds up only the sleeps. Busy is the one error tried again; others fail at once.
    for (int waited = 0;; waited += kWalRetryMilliseconds) {
      const int result = sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
      if (result == SQLITE_OK) return;
      if (result != SQLITE_BUSY || waited >= kBusyMilliseconds) Fail();
      std::this_thread::sleep_for(std::chrono::milliseconds(kWalRetryMilliseconds));
    }
  }

  [[noreturn]] void Fail() const {
    Raise(sqlite3_extended_errcode(db_), path_ + ": " + sqlite3_errmsg(db_));
  }

  sqlite3_stmt* Prepared(Sql which) {
    // A reference into the cache, so preparing fills the slot directly. A failed prepare leaves it
    // null and the next call tries again. Preparing on first use also lets the migrations create
    // the tables before statements name them.
    sqlite3_stmt*& statement = prepared_[static_cast<std::size_t>(which)];
    if (statement == nullptr) {
      const std::string text = SqlText(which, Dialect::Sqlite);
      if (sqlite3_prepare_v3(db_, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement,
                             nullptr) != SQLITE_OK) {
        Fail();
      }
    }
    return statement;
  }

  void Bind(sqlite3_stmt* statement, int index, const Value& value) {
    int bound = SQLITE_OK;
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
      bound = sqlite3_bind_int64(statement, index, *number);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      bound = sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_TRANSIENT,
                                  SQLITE_UTF8);
    } else if (const auto* bytes = std::get_if<Bytes>(&value)) {
      // data() is never null, even for an empty string, so an empty replay is stored as an empty
      // blob and not as NULL, which the column forbids.
      bound = sqlite3_bind_blob64(statement, index, bytes->data.data(), bytes->data.size(),
                                  SQLITE_TRANSIENT);
    } else {
      bound = sqlite3_bind_null(statement, index);
    }
    if (bound != SQLITE_OK) Fail();
  }

  // Text and blobs both come back as std::string, so a Bytes value that was stored is not read
  // back as Bytes.
  static Row ReadRow(sqlite3_stmt* statement) {
    Row row;
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
          row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(statement, column)));
          break;
        case SQLITE_NULL:
          row.emplace_back(nullptr);
          break;
        default: {
          // The pointer is null for an empty blob, hence the check below. The size is asked for
          // after the pointer, so it matches the form the data was fetched in.
          const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
          const int size = sqlite3_column_bytes(statement, column);
          row.emplace_back(data == nullptr ? std::string() : std::string(data, size));
        }
      }
    }
    return row;
  }

  std::string path_;
  sqlite3* db_ = nullptr;
  // Indexed by Sql and null until first used. kSqlCount is taken from CountByStatus, so a new Sql
  // name has to be added before that one to have a slot.
  std::array<sqlite3_stmt*, kSqlCount> prepared_{};
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path) {
  auto connection = std::make_unique<SqliteConnection>(path);
  // Runs before the store exists, so no call can meet an old schema; if it throws, the unique_ptr
  // closes the file.
  Migrate(*connection);
  std::vector<std::unique_ptr<SqlConnection>> connections;
  connections.push_back(std::move(connection));
  return MakeSqlStore(std::move(connections));
}

}  // namespace zumbra::board
