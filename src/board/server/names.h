#pragma once
// What a player may be called: 1 to 32 characters of valid UTF-8, none of them a control
// character or one that reorders or breaks the text around it on the board. Nothing is
// trimmed; the page shows a name as text, never as markup.

#include <optional>
#include <string>
#include <string_view>

namespace zumbra::board {

inline constexpr int kMaxNameCharacters = 32;

// Why `name` is refused, or nothing when it is fine.
std::optional<std::string> NameProblem(std::string_view name);

}  // namespace zumbra::board
