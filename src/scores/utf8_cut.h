#pragma once
// Cutting typed names to the table's line limit without splitting a character.

#include <cstddef>
#include <string>
#include <string_view>

namespace zumbra::scores {

// The longest text one line of the table holds, in bytes.
inline constexpr std::size_t kMaxLineBytes = 255;

// The longest prefix of `bytes` that is at most `max_bytes` long and does not end inside a
// well-formed UTF-8 sequence. Bytes that are not UTF-8 (names from an older 8-bit table) are
// cut at `max_bytes` exactly, so they never lose more than they must.
std::string CutAtCharBoundary(std::string_view bytes, std::size_t max_bytes = kMaxLineBytes);

}  // namespace zumbra::scores
