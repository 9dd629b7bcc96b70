#pragma once
// Where a final score belongs in the table, and putting it there.

#include <cstdint>
#include <optional>
#include <string_view>

#include "scores/high_score_list.h"

namespace zumbra::scores {

// Lines 6 to 11 hold the scores of ranks 1 to 6; line r - 1 the name of rank r.
inline constexpr int kFirstScoreLine = 6;
inline constexpr int kLastScoreLine = 11;
inline constexpr int kRanks = 6;

// True when `score` beats at least one stored score. Every score line is read, so a line that
// is not a number throws EConvertError even after the score has already qualified.
bool ScoreQualifies(const HighScoreList& list, std::int32_t score);

// Puts `score` in the first row from the top whose stored score is lower, moving that row and
// the ones below it down one rank (names with their scores) and dropping the old rank 6.
// Returns the score line the new score took, or nothing when no row is lower. The new row's
// name line keeps the name that was there. Throws EConvertError at the first score line that
// is not a number, before anything is moved.
std::optional<int> PlaceNewScore(HighScoreList& list, std::int32_t score);

// PlaceNewScore, then `name_line` as the new row's name.
std::optional<int> PlaceNamedScore(HighScoreList& list, std::int32_t score,
                                   std::string_view name_line);

}  // namespace zumbra::scores
