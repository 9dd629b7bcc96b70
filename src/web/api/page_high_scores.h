#pragma once
// The high-score table behind the page: the game-over check and the dialog's preparation,
// OK and import, with the same two lists and the same file rules as the window. The page
// shows the labels and keeps the file's bytes in the browser's storage.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "scores/high_score_list.h"
#include "web/api/web_host.h"

namespace zumbra::web {

// `bytes` as valid UTF-8 for the page to show: each byte that is not part of a well-formed
// sequence (a name from an older 8-bit table) becomes U+FFFD, as the window decodes it.
std::string ShownAsUtf8(std::string_view bytes);

class PageHighScores : public HighScoreCheck {
 public:
  static constexpr int kLabelCount = 12;  // six names, then six scores

  // Reads zuhigh.dat (when it exists) into the main window's list and compares.
  bool Qualifies(std::int32_t score) override;

  // The dialog's preparation for one showing. With `score_to_place` set, places it and returns
  // the score line it took (6 to 11), or -1 when no row is lower. Labels take the list's lines.
  int Prepare(const std::int32_t* score_to_place);

  // The text of label `index` as the dialog shows it.
  const std::string& Label(int index) const { return labels_.at(index); }
  // Clear: blank names and scores "0", on the labels only.
  void Clear();

  // OK: the labels, and the typed name in the row placed by this showing, saved to the file.
  void Ok(bool entering, std::string_view typed_name);

  // Checks that `bytes` reads as a table (size, lines, every score) and makes it the file.
  // Throws the table's own errors and then leaves the file as it was.
  void Import(std::string_view bytes);

  std::int16_t NewScoreLine() const { return new_score_line_; }

 private:
  void LabelsFromList();

  scores::HighScoreList main_list_;
  scores::HighScoreList dialog_list_;
  std::array<std::string, kLabelCount> labels_;
  std::int16_t new_score_line_ = 0;
  bool placed_this_showing_ = false;
};

}  // namespace zumbra::web
