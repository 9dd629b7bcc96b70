#pragma once
// How a game stands on a board: the order of rows, and placing, replacing and reading them in
// the store's own transaction.

#include <cstdint>
#include <string>
#include <vector>

#include "board/store/sql_transaction.h"
#include "board/store/store.h"

namespace zumbra::board {

// A game as a board row compares it: higher score first, then the earlier game.
struct Standing {
  std::int64_t submission_id = 0, player_id = 0;
  std::int64_t score = 0, ticks = 0, received = 0;
};

bool Before(const Standing& a, const Standing& b);

// Puts `game` on the board unless the player's row there is as good already; true when the
// board changed.
bool Place(Transaction& txn, const std::string& key, const Standing& game);
// Places `game` on each board of `keys`; true when any changed.
bool PlaceOnAll(Transaction& txn, const std::vector<std::string>& keys, const Standing& game);
// Takes the player's row off the board and puts their best other shown game in its place.
void Replace(Transaction& txn, const std::string& key, std::int64_t player_id);
// The game's rank on the board by its score and time.
std::int64_t RankOf(Transaction& txn, const std::string& key, const Value& score,
                    const Value& received, std::int64_t submission_id);
BoardPage ReadPage(Transaction& txn, const std::string& key, std::int64_t offset,
                   std::int64_t limit);

}  // namespace zumbra::board
