// A game is its player's: the worlds of accepted games, found by tick and world.

#include "board/store/same_game.h"

#include <algorithm>

namespace zumbra::board {

namespace {

// A batch of rows at a time: one statement for each 100 fingerprints, not one for each.
void AddFingerprints(Transaction& txn, const Standing& game,
                     const std::vector<Fingerprint>& fingerprints) {
  constexpr auto kBatch = static_cast<std::size_t>(kFingerprintsPerInsert);
  for (std::size_t first = 0; first < fingerprints.size(); first += kBatch) {
    std::vector<Value> values{game.submission_id, game.player_id};
    for (std::size_t i = first; i < first + kBatch; ++i) {
      const Fingerprint& print = fingerprints[std::min(i, fingerprints.size() - 1)];
      values.emplace_back(std::int64_t{print.tick});
      values.emplace_back(static_cast<std::int64_t>(print.hash));
    }
    txn.Run(Sql::AddFingerprints, values);
  }
}

}  // namespace

AcceptResult FindSameGame(Transaction& txn, const Standing& game,
                          const std::vector<Fingerprint>& fingerprints) {
  if (fingerprints.empty()) return {};
  txn.Run(Sql::TakeCopyTurn);
  AddFingerprints(txn, game, fingerprints);
  const Rows same =
      txn.Run(Sql::SameGame, {game.submission_id, std::int64_t{kSameGameFrom}, game.ticks});
  if (same.empty()) return {};
  txn.Run(Sql::DropFingerprints, {game.submission_id});
  const std::int64_t earlier = IntOf(same[0][0]), player = IntOf(same[0][1]);
  if (player != game.player_id) return {AcceptOutcome::SameAsOthers, earlier, player};
  txn.Run(Sql::SetSameAs, {game.submission_id, earlier});
  return {AcceptOutcome::SameAsOwn, earlier, player};
}

}  // namespace zumbra::board
