#pragma once
// The store's rules written once over SQL connections: SQLite gives it one connection,
// PostgreSQL a small pool. Each call holds one connection for one transaction, so calls from
// several threads never share a transaction.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "board/store/sql.h"
#include "board/store/store.h"

namespace zumbra::board {

// Hands each caller a connection of its own, waiting while every one is in use.
class ConnectionPool {
 public:
  explicit ConnectionPool(std::vector<std::unique_ptr<SqlConnection>> connections);

  class Lease {
   public:
    Lease(ConnectionPool& pool, SqlConnection& connection) : pool_(pool), conn_(connection) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { pool_.Give(conn_); }
    SqlConnection& operator*() const { return conn_; }

   private:
    ConnectionPool& pool_;
    SqlConnection& conn_;
  };
  Lease Take();

 private:
  void Give(SqlConnection& connection);

  std::vector<std::unique_ptr<SqlConnection>> all_;
  std::vector<SqlConnection*> free_;
  std::mutex mutex_;
  std::condition_variable freed_;
};

// Brings the schema to the current version in one transaction on `connection`; raises
// std::runtime_error when the database is newer than this program.
void Migrate(SqlConnection& connection);

// The store over connections whose schema is current.
std::unique_ptr<Store> MakeSqlStore(std::vector<std::unique_ptr<SqlConnection>> connections);

}  // namespace zumbra::board
