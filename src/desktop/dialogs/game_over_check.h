#pragma once
// The check at the end of a game: does the final score earn a place in the table?

#include "desktop/dialogs/high_scores_dialog.h"
#include "game/world.h"
#include "scores/high_score_list.h"

namespace zumbra::scores {

// The high-score check at game over (reads zuhigh.dat into main_list when it exists;
// opens the dialog for a new entry when the score qualifies, with EnteringHighScore set).
void CheckHighScore(game::World& world, HighScoreList& main_list, THighScores& dialog);

}  // namespace zumbra::scores
