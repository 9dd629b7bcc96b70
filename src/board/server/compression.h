#pragma once
// The static files' compressed forms, made once when the board starts, and the choice among
// them by a request's Accept-Encoding.

#include <optional>
#include <string>
#include <string_view>

namespace zumbra::board {

enum class Encoding { Identity, Gzip, Brotli };

// The gzip stream of `data` at the best compression.
std::string Gzipped(std::string_view data);
// The brotli stream of `data` at the best compression; none when the board was built
// without brotli.
std::optional<std::string> Brotlied(std::string_view data);

// The encoding to send by `accept` (an Accept-Encoding list with q-values), among those at
// hand: brotli before gzip before none; a coding given q=0 is refused.
Encoding ChosenEncoding(std::string_view accept, bool have_gzip, bool have_brotli);

}  // namespace zumbra::board
