/*
 * Chooses the database from the start of the URL and passes the rest of the work to that
 * database's opener.
 */
#include "board/store/store.h"

#include <stdexcept>

#include "board/store/postgres_store.h"
#include "board/store/sqlite_store.h"

namespace zumbra::board {

std::unique_ptr<Store> OpenStore(const std::string& url) {
  if (url.starts_with("sqlite:")) {
    if (url.size() == 7) throw std::runtime_error("sqlite: needs the database file's path");
    return OpenSqliteStore(url.substr(7));
  }
  if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
    return OpenPostgresStore(url);
  }
  // Quotes only the text before the first colon, or the whole string when it has none.
  throw std::runtime_error("not a store the board knows: \"" + url.substr(0, url.find(':')) +
                           "\"; give sqlite:PATH or postgresql://...");
}

}  // namespace zumbra::board
