/*
 * Converts the player's settings to INI text and back, and reads and writes the file that holds
 * it. ParseSettingsText cuts the text into lines, ReadLine collects the raw values of known keys
 * in Values, and ReadSwitch, ReadZoom and ReadText then check and convert them. One bad line or
 * value makes the whole text damaged, while a missing key keeps its default. Escaped and ReadText
 * are a pair and must change together. The two file functions know nothing of the contents; they
 * refuse a path that holds something other than a regular file, though a save follows a link to
 * one.
 */
#include "desktop/files/settings_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "files/file_replace.h"
#include "files/regular_file.h"
#include "support/errors.h"

namespace zumbra::app {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The line up to a ';' outside double quotes, which starts a comment.
std::string_view WithoutComment(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // In score_name="a;b" ; note the first ';' is kept as part of the name and the second ends the
    // line.
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ';' && !quoted) return line.substr(0, i);
  }
  return line;
}

std::string_view Unquoted(std::string_view value) {
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The value of each of our keys in [General] (the part before any section counts as it), the
// last one where a key comes twice.
struct Values {
  // These views point into the text given to ParseSettingsText and are valid only as long as it
  // is. An empty optional means the key did not come.
  std::optional<std::string_view> sound, music, zoom, full_screen;
  std::optional<std::string_view> board_address, board_name, board_send, score_name;

  // Keys must match in case, unlike the section name, and an unknown key is ignored.
  void Take(std::string_view key, std::string_view value) {
    if (key == "sound") sound = value;
    if (key == "music") music = value;
    if (key == "zoom") zoom = value;
    if (key == "full_screen") full_screen = value;
    if (key == "board_address") board_address = value;
    if (key == "board_name") board_name = value;
    if (key == "board_send") board_send = value;
    if (key == "score_name") score_name = value;
  }
};

// False for a line that makes the whole text damaged.
bool ReadLine(std::string_view line, bool& in_general, Values& values) {
  line = Trimmed(line);
  if (line.empty() || line.front() == ';') return true;
  if (line.front() == '[') {
    const std::size_t end = line.find(']');
    if (end == std::string_view::npos) return false;
    in_general = SameLetters(Trimmed(line.substr(1, end - 1)), "general");
    return true;
  }
  line = WithoutComment(line);
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  if (in_general) {
    // Trimming comes before unquoting, so blanks inside the quotes are kept. Only the first '='
    // divides the line: a=b=c has the value b=c.
    values.Take(Trimmed(line.substr(0, equals)), Unquoted(Trimmed(line.substr(equals + 1))));
  }
  return true;
}

bool ReadSwitch(const std::optional<std::string_view>& value, bool& setting) {
  if (!value) return true;
  if (*value != "true" && *value != "false") return false;
  setting = *value == "true";
  return true;
}

// A decimal number from 1 to 4; a '+' and leading zeros are allowed, as Qt's reading took them.
bool ReadZoom(const std::optional<std::string_view>& value, int& zoom) {
  if (!value) return true;
  std::string_view digits = *value;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  // "+03" has become "3" here and passes; "0", "5" and "12" fail, and so does an empty value,
  // which the size test catches before front() is called.
  if (digits.size() != 1 || digits.front() < '1' || digits.front() - '0' > kLargestZoom) {
    return false;
  }
  zoom = digits.front() - '0';
  return true;
}

bool IsPlain(unsigned char c) {
  return std::isalnum(c) || std::strchr("-._~:/@", c) != nullptr;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A text value with every byte but the plain ones as %XX, so that quotes, ';', spaces at the
// ends and line breaks in a name survive the INI text.
std::string Escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsPlain(byte)) {
      out += c;
    } else {
      out += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return out;
}

// False for a '%' not followed by two hex digits, or a value longer than `limit` bytes.
bool ReadText(const std::optional<std::string_view>& value, std::size_t limit,
              std::string& setting) {
  if (!value) return true;
  std::string text;
  for (std::size_t i = 0; i < value->size(); ++i) {
    if ((*value)[i] != '%') {
      text += (*value)[i];
      continue;
    }
    // Both digits must lie inside the value: "%4" fails, while "%41" gives 4 * 16 + 1 = 65, an
    // 'A'. A bad high digit leaves low at -1 as well, so one test covers both.
    const int high = i + 2 < value->size() ? HexDigit((*value)[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit((*value)[i + 2]) : -1;
    if (low < 0) return false;
    text += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // The limit counts decoded bytes, so an escape of three characters counts as one.
  if (text.size() > limit) return false;
  setting = std::move(text);
  return true;
}

// The regular file the symbolic link `path` leads to. Anything else there is left alone: a
// save run by root through a link to a device must not put a file in the device's place.
std::string RegularTargetOf(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  // A link whose target is missing ends here too.
  if (resolved == nullptr) throw EInOutError(path + ": " + std::strerror(errno));
  const std::string target = resolved;
  std::free(resolved);
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw EInOutError(path + " leads to " + target + ", which is not a regular file");
  }
  return target;
}

}  // namespace

// The caller keeps the zoom and the text lengths within their limits, as the parser takes anything
// beyond them as damage. The text is made anew from the settings alone, so comments and unknown
// keys in the file do not survive a save.
std::string SettingsText(const PlayerSettings& settings) {
  const auto word = [](bool on) { return on ? "true" : "false"; };
  const BoardChoice& board = settings.board;
  return std::string("[General]\n") + "board_address=" + Escaped(board.address) + "\n" +
         "board_name=" + Escaped(board.name) + "\n" + "board_send=" + word(board.send) + "\n" +
         "full_screen=" + word(settings.full_screen) + "\n" + "music=" + word(settings.music) +
         "\n" + "score_name=" + Escaped(settings.score_name) + "\n" +
         "sound=" + word(settings.sound) + "\n" + "zoom=" + std::to_string(settings.zoom) + "\n";
}

std::optional<PlayerSettings> ParseSettingsText(std::string_view text) {
  // An editor may put a UTF-8 byte order mark first; left in, it would hide the '[' of a first
  // line "[General]", which would then count as damaged.
  if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
  bool in_general = true;
  Values values;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
    if (!ReadLine(text.substr(0, end), in_general, values)) return std::nullopt;
    // The last line may have no line break, and removing more than is left would be undefined. A
    // "\r\n" gives an extra empty line, which ReadLine accepts.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  PlayerSettings settings;
  if (!ReadSwitch(values.sound, settings.sound) || !ReadSwitch(values.music, settings.music) ||
      !ReadZoom(values.zoom, settings.zoom) ||
      !ReadSwitch(values.full_screen, settings.full_screen) ||
      !ReadText(values.board_address, kMaxBoardAddressBytes, settings.board.address) ||
      !ReadText(values.board_name, kMaxBoardNameBytes, settings.board.name) ||
      !ReadSwitch(values.board_send, settings.board.send) ||
      !ReadText(values.score_name, kMaxBoardNameBytes, settings.score_name)) {
    return std::nullopt;
  }
  return settings;
}

std::optional<std::string> ReadSettingsFile(const std::string& path) {
  files::SmallFile file = files::ReadSmallFile(path, kMaxSettingsBytes);
  if (file.fault == files::SmallFileFault::NotRegular) {
    throw EInOutError(path + " is not a regular file");
  }
  // Other faults give no text instead of an exception, so LoadPlayerSettings falls back to the
  // defaults without a message.
  if (file.fault != files::SmallFileFault::None) return std::nullopt;
  return std::move(file.bytes);
}

void WriteSettingsFile(const std::string& path, std::string_view text) {
  struct stat info {};
  // lstat looks at a link itself, where stat would already have followed it.
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) throw EInOutError(path + ": " + std::strerror(errno));
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) throw EInOutError(path + ": " + error.message());
    scores::ReplaceFileContent(path, text, scores::SystemFileOps());
    return;
  }
  if (S_ISLNK(info.st_mode)) {
    // The link's target is replaced and not the link's own path, so the link stays a link.
    scores::ReplaceFileContent(RegularTargetOf(path), text, scores::SystemFileOps());
    return;
  }
  if (!S_ISREG(info.st_mode)) throw EInOutError(path + " is not a regular file");
  scores::ReplaceFileContent(path, text, scores::SystemFileOps());
}

}  // namespace zumbra::app
