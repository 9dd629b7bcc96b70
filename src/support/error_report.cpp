/*
 * Builds the text shown for an error. ErrorReportText drops EAbort, takes what() from the rest,
 * adds the raise site for an ERangeError, and cuts the result last, so the limit covers the site
 * and full stop too.
 */
#include "support/error_report.h"

#include <cstdio>

#include "support/errors.h"

namespace zumbra::support {

std::uint16_t UnitNumber(std::string_view file_name) {
  const auto slash = file_name.find_last_of("/\\");
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  // FNV-1a, folded to 16 bits.
  std::uint32_t hash = 2166136261u;
  for (const char c : file_name) {
    // Without the cast, a byte above 0x7F would be sign-extended where char is signed, and the
    // number would differ between platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  const auto folded = static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
  if (folded == 0) return 1;
  if (folded == 0xFFFF) return 0xFFFE;
  return folded;
}

CodeAddress LogicalCodeAddress(const std::source_location& site) {
  const std::string_view file = site.file_name();
  if (file.empty()) return {};
  return {UnitNumber(file), static_cast<std::uint16_t>(site.line())};
}

std::string FormatCodeAddress(CodeAddress address) {
  // Four digits, a colon, four digits and the terminating zero.
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", address.segment, address.offset);
  return text;
}

std::string CutErrorText(std::string text) {
  if (text.size() <= kMaxErrorText) return text;
  // text[end] is the first byte dropped: if a two-byte character fills bytes 254 and 255, end
  // backs up to 254 and the whole character goes.
  std::size_t end = kMaxErrorText;
  // Back off continuation bytes so the cut lands on the start of a character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) --end;
  text.resize(end);
  return text;
}

std::optional<std::string> ErrorReportText(const std::exception& error) {
  if (dynamic_cast<const EAbort*>(&error)) return std::nullopt;
  std::string text = error.what();
  if (const auto* range = dynamic_cast<const ERangeError*>(&error)) {
    text += " at " + FormatCodeAddress(LogicalCodeAddress(range->Site())) + ".";
  } else {
    text += ".";
  }
  return CutErrorText(std::move(text));
}

}  // namespace zumbra::support
