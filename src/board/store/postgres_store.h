#pragma once
// The store in a PostgreSQL database that any number of board processes share. Each store
// holds a small pool of connections, one per call in flight, so several threads read at once.

#include <memory>
#include <string>

#include "board/store/store.h"

namespace zumbra::board {

// Connects to `url` (postgresql://...) and brings its schema up to date.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url);

}  // namespace zumbra::board
