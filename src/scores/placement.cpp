/*
 * Finds a new score's row by parsing score lines from the top, shifts lower rows in place, then
 * uses the returned line to set the name.
 */
#include "scores/placement.h"

#include "scores/score_text.h"

namespace zumbra::scores {
namespace {

// Rows `line` to 10 move one rank down, each score first and then its name.
void MoveRowsDownFrom(HighScoreList& list, int line) {
  for (int j = kLastScoreLine; j > line; --j) {
    list.SetLines(j, list.Lines(j - 1));
    list.SetLines(j - kRanks, list.Lines(j - kRanks - 1));
  }
}

}  // namespace

bool ScoreQualifies(const HighScoreList& list, std::int32_t score) {
  bool qualifies = false;
  for (int line = kFirstScoreLine; line <= kLastScoreLine; ++line) {
    if (ScoreFromText(list.Lines(line)) < score) qualifies = true;
  }
  return qualifies;
}

std::optional<int> PlaceNewScore(HighScoreList& list, std::int32_t score) {
  for (int line = kFirstScoreLine; line <= kLastScoreLine; ++line) {
    // The strict comparison keeps an equal stored score above the new one.
    if (ScoreFromText(list.Lines(line)) < score) {
      MoveRowsDownFrom(list, line);
      list.SetLines(line, ScoreToText(score));
      return line;
    }
  }
  return std::nullopt;
}

std::optional<int> PlaceNamedScore(HighScoreList& list, std::int32_t score,
                                   std::string_view name_line) {
  const std::optional<int> line = PlaceNewScore(list, score);
  if (line) list.SetLines(*line - kFirstScoreLine, name_line);
  return line;
}

}  // namespace zumbra::scores
