#pragma once
// One transaction on one of the store's connections: rolled back unless committed, so an
// exception leaves nothing half-done.

#include <vector>

#include "board/store/sql.h"

namespace zumbra::board {

class Transaction {
 public:
  Transaction(SqlConnection& connection, bool write) : conn_(connection) { conn_.Begin(write); }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction() {
    if (!done_) conn_.Rollback();
  }
  Rows Run(Sql which, const std::vector<Value>& params = {}) { return conn_.Run(which, params); }
  void Commit() {
    conn_.Commit();
    done_ = true;
  }

 private:
  SqlConnection& conn_;
  bool done_ = false;
};

}  // namespace zumbra::board
