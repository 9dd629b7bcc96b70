#include "verify/board_name.h"

#include <cstdint>

namespace zumbra::verify {

namespace {

// The next code point of `text` from `at`, moving `at` past it; -1 for a byte sequence that
// is not UTF-8 (overlong forms and surrogates included).
std::int32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  std::int32_t point = 0, least = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, point = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, point = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, point = lead & 0x07, least = 0x10000;
  } else {
    return -1;
  }
  for (int i = 0; i < extra; ++i) {
    if (at >= text.size()) return -1;
    const auto next = static_cast<unsigned char>(text[at++]);
    if ((next & 0xC0) != 0x80) return -1;
    point = point << 6 | (next & 0x3F);
  }
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return -1;
  return point;
}

// Controls, line and paragraph separators, and the marks that turn text around.
bool Unprintable(std::int32_t point) {
  return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x2028 || point == 0x2029 ||
         (point >= 0x200B && point <= 0x200F) || (point >= 0x202A && point <= 0x202E) ||
         (point >= 0x2066 && point <= 0x2069) || point == 0xFEFF;
}

}  // namespace

std::optional<std::string> NameProblem(std::string_view name) {
  if (name.empty()) return "a name needs at least one character";
  int characters = 0;
  for (std::size_t at = 0; at < name.size();) {
    const std::int32_t point = NextCodePoint(name, at);
    if (point < 0) return "a name must be UTF-8 text";
    if (Unprintable(point)) return "a name may not hold control characters";
    if (++characters > kMaxNameCharacters) return "a name has at most 32 characters";
  }
  return std::nullopt;
}

}  // namespace zumbra::verify
