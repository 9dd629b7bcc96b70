#pragma once
// A game is its player's: an accepted game's fingerprints kept, and a later game found to be
// one already accepted.

#include <vector>

#include "board/store/board_rows.h"
#include "board/store/sql_transaction.h"
#include "board/store/store.h"

namespace zumbra::board {

// Keeps the game's fingerprints, then looks for an accepted game with one of its worlds at
// the same tick; one found, they go again. Under the copy turn, so every game accepted before
// this one is there to be found, whichever process accepted it.
AcceptResult FindSameGame(Transaction& txn, const Standing& game,
                          const std::vector<Fingerprint>& fingerprints);

}  // namespace zumbra::board
