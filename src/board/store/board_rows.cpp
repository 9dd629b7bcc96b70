// How a game stands on a board, in the store's own transaction.

#include "board/store/board_rows.h"

#include <algorithm>

namespace zumbra::board {

namespace {

std::vector<Value> EntryValues(const std::string& key, const Standing& game) {
  return {key, game.player_id, game.submission_id, game.score, game.ticks, game.received};
}

}  // namespace

// A strict order: with equal scores the game received first leads, and the lower submission id
// settles what is left, so two different submissions never tie.
bool Before(const Standing& a, const Standing& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.received != b.received) return a.received < b.received;
  return a.submission_id < b.submission_id;
}

bool Place(Transaction& txn, const std::string& key, const Standing& game) {
  const Rows held = txn.Run(Sql::EntryOf, {key, game.player_id});
  if (held.empty()) {
    txn.Run(Sql::InsertEntry, EntryValues(key, game));
    // The total counts players with a row, so only a player's first row adds to it; a better game
    // later updates that row in place.
    txn.Run(Sql::AddToTotal, {key, std::int64_t{1}});
    return true;
  }
  // The ticks stay those of the new game, which is harmless because Before does not read them.
  Standing current = game;
  current.submission_id = IntOf(held[0][0]);
  current.score = IntOf(held[0][1]);
  current.received = IntOf(held[0][2]);
  if (!Before(game, current)) return false;
  txn.Run(Sql::UpdateEntry, EntryValues(key, game));
  return true;
}

bool PlaceOnAll(Transaction& txn, const std::vector<std::string>& keys, const Standing& game) {
  bool changed = false;
  // Place stands first so that || cannot skip it once an earlier board has changed.
  for (const std::string& key : keys) changed = Place(txn, key, game) || changed;
  return changed;
}

void Replace(Transaction& txn, const std::string& key, std::int64_t player_id) {
  txn.Run(Sql::DeleteEntry, {key, player_id});
  const Rows best = txn.Run(Sql::BestOf, {player_id, key});
  if (best.empty()) {
    // The total drops only when no other game takes the row's place; otherwise the delete and the
    // insert cancel out. The player must therefore have had a row here.
    txn.Run(Sql::AddToTotal, {key, std::int64_t{-1}});
    return;
  }
  const Standing next{IntOf(best[0][0]), player_id, IntOf(best[0][1]), IntOf(best[0][2]),
                      IntOf(best[0][3])};
  txn.Run(Sql::InsertEntry, EntryValues(key, next));
}

std::int64_t RankOf(Transaction& txn, const std::string& key, const Value& score,
                    const Value& received, std::int64_t submission_id) {
  // With three rows ahead the rank is 4.
  return 1 + IntOf(txn.Run(Sql::CountBefore, {key, score, received, submission_id})[0][0]);
}

// Negative counts read as none: SQLite would take a negative LIMIT for no limit at all.
BoardPage ReadPage(Transaction& txn, const std::string& key, std::int64_t offset,
                   std::int64_t limit) {
  BoardPage page;
  const Rows total = txn.Run(Sql::BoardTotal, {key});
  if (!total.empty()) page.total = IntOf(total[0][0]);
  // Ranks follow from the offset: at offset 20 the first row read gets rank 21.
  std::int64_t rank = offset;
  for (const Row& row : txn.Run(Sql::BoardPage, {key, std::max<std::int64_t>(limit, 0), offset})) {
    page.entries.push_back(
        Entry{++rank, IntOf(row[0]), TextOf(row[1]), static_cast<std::int32_t>(IntOf(row[2])),
              static_cast<std::int32_t>(IntOf(row[3])), IntOf(row[4]), IntOf(row[5])});
  }
  return page;
}

}  // namespace zumbra::board
