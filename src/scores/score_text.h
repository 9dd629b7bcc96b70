#pragma once
// Score lines of the table as text: how they are read back and how new scores are written.

#include <cstdint>
#include <string>

namespace zumbra::scores {

// Reads a score line: leading blanks, an optional sign, then decimal digits or "$" and
// hexadecimal digits, and nothing after. Throws EConvertError naming the whole line when the
// text is not such a number or leaves the 32-bit range.
std::int32_t ScoreFromText(const std::string& text);

// A score as the table stores it: plain decimal digits, a minus sign first when negative.
std::string ScoreToText(std::int32_t score);

}  // namespace zumbra::scores
