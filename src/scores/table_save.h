#pragma once
// Saving the table while another running game may be saving it too. Under a lock on the
// table's folder the file is read once more and this showing's new row is placed into what
// it holds at that moment, so that two games saving crosswise both keep their rows.

#include <cstdint>
#include <optional>
#include <string>

#include "scores/high_score_list.h"

namespace zumbra::scores {

// A score this showing placed, and the name typed for it as the file stores it.
struct NewRow {
  std::int32_t score = 0;
  std::string name_line;
};

// Saves the table to `name` and returns the table it wrote. `shown` is the table as the
// dialog shows it, its new row named; it is written whole after a Clear (`start_over`) or
// when there is no file. Otherwise the file's table as it is now is written, with `row`
// placed into it by PlaceNamedScore (not at all when the row no longer beats another).
// Throws what LoadFromFile, PlaceNewScore and SaveToFile throw, and has then written nothing.
HighScoreList SaveTable(const std::string& name, const HighScoreList& shown,
                        const std::optional<NewRow>& row, bool start_over);

}  // namespace zumbra::scores
