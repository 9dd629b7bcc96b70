#pragma once
// The text the player is shown for an error that escaped an event handler: the message and a
// full stop, or for a range error the message, " at " and the raise site, cut to 255
// characters. The silent abort shows nothing.

#include <cstdint>
#include <exception>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace zumbra::support {

inline constexpr std::size_t kMaxErrorText = 255;

// Where an error was raised, printed as two groups of four hex digits: the unit (the source
// file, numbered by UnitNumber) and the line within it. 0000:0000 is a site nobody knows.
struct CodeAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

// A stable 16-bit number for a source file, taken from its base name only, so a build in any
// folder numbers a file the same; never 0 (unknown) and never FFFF.
std::uint16_t UnitNumber(std::string_view file_name);

// The site a std::source_location names; an empty file name gives 0000:0000.
CodeAddress LogicalCodeAddress(const std::source_location& site);

// "SSSS:OOOO" in upper-case hex.
std::string FormatCodeAddress(CodeAddress address);

// Cuts a text to at most 255 bytes without splitting a UTF-8 sequence.
std::string CutErrorText(std::string text);

// The text to show for an error, or nothing for the silent abort.
std::optional<std::string> ErrorReportText(const std::exception& error);

}  // namespace zumbra::support
