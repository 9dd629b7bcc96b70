#include "web/api/page_high_scores.h"

#include <cstdio>
#include <optional>
#include <string>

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

// The score on line `index` of an imported table, its reason naming the line (counted from 1):
// a table too short reads as empty lines, which the player could not tell from the reason.
void CheckScoreLine(const scores::HighScoreList& list, int index) {
  const std::string line = "line " + std::to_string(index + 1) + ": ";
  if (index >= list.LineCount()) {
    throw EConvertError(line + "the file ends before it, and a table has " +
                        std::to_string(scores::kLastScoreLine + 1) + " lines");
  }
  try {
    scores::ScoreFromText(list.Lines(index));
  } catch (const EConvertError& error) {
    throw EConvertError(line + error.what());
  }
}

// Length of the well-formed UTF-8 sequence at the start of `bytes`, or 0 when there is none:
// overlong forms, surrogates and values past U+10FFFF are not UTF-8.
std::size_t WellFormedLength(std::string_view bytes) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0 || bytes.size() < length) return 0;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((at(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::string ShownAsUtf8(std::string_view bytes) {
  std::string shown;
  while (!bytes.empty()) {
    const std::size_t length = WellFormedLength(bytes);
    shown += length == 0 ? std::string_view("\xEF\xBF\xBD") : bytes.substr(0, length);
    bytes.remove_prefix(length == 0 ? 1 : length);
  }
  return shown;
}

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
      CheckScoreLine(list, i);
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
