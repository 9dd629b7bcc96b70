#pragma once
// The shared table of the names a board takes (board_names.tsv), read with each name's
// escapes turned into the bytes they stand for, for the board's rule and the window's dialog.

#include <cstdint>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zumbra::testing {

struct BoardNameCase {
  std::string what;
  std::string name;     // the bytes
  std::string refusal;  // the board's words, empty for a name it takes
  bool typeable;        // text a player could type: no raw byte, no surrogate alone
};

inline void PrintTo(const BoardNameCase& c, std::ostream* out) {
  *out << c.what;
}

// `point` as UTF-8 writes it, a surrogate included, so one alone becomes bytes UTF-8 refuses.
inline void AppendUtf8(std::uint32_t point, std::string& bytes) {
  const auto put = [&bytes](std::uint32_t byte) { bytes += static_cast<char>(byte); };
  if (point < 0x80) {
    put(point);
  } else if (point < 0x800) {
    put(0xC0 | point >> 6), put(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    put(0xE0 | point >> 12), put(0x80 | (point >> 6 & 0x3F)), put(0x80 | (point & 0x3F));
  } else {
    put(0xF0 | point >> 18), put(0x80 | (point >> 12 & 0x3F)), put(0x80 | (point >> 6 & 0x3F));
    put(0x80 | (point & 0x3F));
  }
}

// The name field of one line into `c`; throws for an escape the table does not know.
inline void ReadEscapedName(std::string_view text, BoardNameCase& c) {
  c.typeable = true;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] != '\\') {
      c.name += text[at++];
      continue;
    }
    const char kind = at + 1 < text.size() ? text[at + 1] : '\0';
    const std::size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
    if (kind == '\\') {
      c.name += '\\', at += 2;
      continue;
    }
    if (digits == 0 || at + 2 + digits > text.size()) {
      throw std::runtime_error("board_names.tsv: a bad escape in " + std::string(text));
    }
    const auto value = static_cast<std::uint32_t>(
        std::stoul(std::string(text.substr(at + 2, digits)), nullptr, 16));
    if (kind == 'x') {
      c.name += static_cast<char>(value);
      c.typeable = false;
    } else {
      AppendUtf8(value, c.name);
      if (value >= 0xD800 && value <= 0xDFFF) c.typeable = false;
    }
    at += 2 + digits;
  }
}

// Every case of the table at `path`, in its order; throws when a line is not one.
inline std::vector<BoardNameCase> ReadBoardNames(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::vector<BoardNameCase> cases;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line.front() == '#') continue;
    const std::size_t first = line.find('\t'), second = line.find('\t', first + 1);
    if (first == std::string::npos || second == std::string::npos ||
        line.find('\t', second + 1) != std::string::npos) {
      throw std::runtime_error(path + ": not three fields: " + line);
    }
    BoardNameCase c{line.substr(0, first), {}, line.substr(second + 1), true};
    ReadEscapedName(std::string_view(line).substr(first + 1, second - first - 1), c);
    if (c.refusal == "taken") c.refusal.clear();
    cases.push_back(std::move(c));
  }
  return cases;
}

}  // namespace zumbra::testing
