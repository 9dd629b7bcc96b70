/*
 * Makes typed text a single line byte for byte, so CR LF becomes two blanks.
 */
#include "scores/name_line.h"

#include "scores/utf8_cut.h"

namespace zumbra::scores {

std::string NameLineFromTyped(std::string_view typed) {
  std::string line(typed);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return CutAtCharBoundary(line);
}

}  // namespace zumbra::scores
