#include "scores/score_text.h"

#include <cstddef>
#include <optional>

#include "support/errors.h"

namespace zumbra::scores {
namespace {

std::optional<int> HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// The digits from `pos` to the end in the given base, or nothing when there are none, one is
// not a digit, or the value passes `limit`.
std::optional<std::uint64_t> ReadDigits(const std::string& text, std::size_t pos, int base,
                                        std::uint64_t limit) {
  if (pos >= text.size()) return std::nullopt;
  std::uint64_t value = 0;
  for (; pos < text.size(); ++pos) {
    const std::optional<int> digit = HexDigitValue(text[pos]);
    if (!digit || *digit >= base) return std::nullopt;
    value = value * base + static_cast<std::uint64_t>(*digit);
    if (value > limit) return std::nullopt;
  }
  return value;
}

[[noreturn]] void RefuseScoreText(const std::string& text) {
  throw EConvertError("'" + text + "' is not a valid integer value");
}

}  // namespace

std::int32_t ScoreFromText(const std::string& text) {
  std::size_t pos = text.find_first_not_of(' ');
  if (pos == std::string::npos) RefuseScoreText(text);
  const bool negative = text[pos] == '-';
  if (text[pos] == '-' || text[pos] == '+') ++pos;
  const bool hex = pos < text.size() && text[pos] == '$';
  if (hex) ++pos;
  // A hexadecimal value may fill all 32 bits; a decimal one must fit the signed range, where
  // the negative side reaches one further.
  const std::uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
  const std::optional<std::uint64_t> magnitude = ReadDigits(text, pos, hex ? 16 : 10, limit);
  if (!magnitude) RefuseScoreText(text);
  std::uint32_t bits = static_cast<std::uint32_t>(*magnitude);
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

std::string ScoreToText(std::int32_t score) {
  return std::to_string(score);
}

}  // namespace zumbra::scores
