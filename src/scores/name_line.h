#pragma once
// The name a player typed, made fit for one line of the table.

#include <string>
#include <string_view>

namespace zumbra::scores {

// The typed bytes (UTF-8) with every CR or LF turned into a blank, since a pasted line break
// would split the row and shift every line after it, then cut to the line limit between
// characters.
std::string NameLineFromTyped(std::string_view typed);

}  // namespace zumbra::scores
