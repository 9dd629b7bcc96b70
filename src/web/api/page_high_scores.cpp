#include "web/api/page_high_scores.h"

#include <cstdio>
#include <optional>

#include "scores/name_line.h"
#include "scores/placement.h"
#include "scores/score_text.h"
#include "support/errors.h"

namespace zumbra::web {
namespace {

constexpr char kImportName[] = "zuhigh.import";

void WriteBytes(const char* name, std::string_view bytes) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) throw EInOutError(std::string("Cannot create file ") + name);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) {
    std::remove(name);
    throw EInOutError(std::string("Cannot create file ") + name);
  }
}

}  // namespace

bool PageHighScores::Qualifies(std::int32_t score) {
  using scores::kHighScoreFileName;
  if (scores::FileExists(kHighScoreFileName)) main_list_.LoadFromFile(kHighScoreFileName);
  return scores::ScoreQualifies(main_list_, score);
}

int PageHighScores::Prepare(const std::int32_t* score_to_place) {
  using scores::kHighScoreFileName;
  placed_this_showing_ = false;
  if (scores::FileExists(kHighScoreFileName)) dialog_list_.LoadFromFile(kHighScoreFileName);
  LabelsFromList();
  if (score_to_place == nullptr) return -1;
  const std::optional<int> line = scores::PlaceNewScore(dialog_list_, *score_to_place);
  LabelsFromList();
  if (!line) return -1;
  new_score_line_ = static_cast<std::int16_t>(*line);
  placed_this_showing_ = true;
  return *line;
}

void PageHighScores::LabelsFromList() {
  for (int i = 0; i < kLabelCount; ++i) labels_[i] = dialog_list_.Lines(i);
}

void PageHighScores::Clear() {
  for (int i = 0; i < scores::kRanks; ++i) labels_[i] = " ";
  for (int i = scores::kRanks; i < kLabelCount; ++i) labels_[i] = "0";
}

// A name goes into the new row only when this showing placed a score, so an empty box never
// overwrites a stored name.
void PageHighScores::Ok(bool entering, std::string_view typed_name) {
  for (int i = 0; i < kLabelCount; ++i) dialog_list_.SetLines(i, labels_[i]);
  if (entering && placed_this_showing_) {
    dialog_list_.SetLines(new_score_line_ - scores::kFirstScoreLine,
                          scores::NameLineFromTyped(typed_name));
  }
  dialog_list_.SaveToFile(scores::kHighScoreFileName);
}

void PageHighScores::Import(std::string_view bytes) {
  WriteBytes(kImportName, bytes);
  try {
    scores::HighScoreList list;
    list.LoadFromFile(kImportName);
    for (int i = scores::kFirstScoreLine; i <= scores::kLastScoreLine; ++i) {
      scores::ScoreFromText(list.Lines(i));
    }
  } catch (...) {
    std::remove(kImportName);
    throw;
  }
  if (std::rename(kImportName, scores::kHighScoreFileName) != 0) {
    std::remove(kImportName);
    throw EInOutError(std::string("Cannot create file ") + scores::kHighScoreFileName);
  }
}

}  // namespace zumbra::web
