#pragma once
// What a player may be called on a score board: 1 to 32 characters of valid UTF-8, none of
// them a control character or one that reorders or breaks the text around it on the board.
// Nothing is trimmed; the page shows a name as text, never as markup. The board answers with
// these words, and the window and the page say them before anything is sent.

#include <optional>
#include <string>
#include <string_view>

namespace zumbra::verify {

inline constexpr int kMaxNameCharacters = 32;

// Why `name` is refused, or nothing when it is fine. The first fault from the front decides.
std::optional<std::string> NameProblem(std::string_view name);

}  // namespace zumbra::verify
