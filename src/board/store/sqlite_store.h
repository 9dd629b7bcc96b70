#pragma once
// The store in one SQLite file (WAL, so readers never wait for the writer): one connection,
// which the store's calls take in turn; other processes on the same file wait for its lock.

#include <memory>
#include <string>

#include "board/store/store.h"

namespace zumbra::board {

// Opens or makes the file at `path` and brings its schema up to date.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path);

}  // namespace zumbra::board
