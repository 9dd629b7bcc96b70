#include "scores/high_score_list.h"

#include <sys/stat.h>

#include <utility>

#include "files/regular_file.h"
#include "scores/utf8_cut.h"
#include "support/errors.h"

namespace zumbra::scores {
namespace {

constexpr char kDefaultText[] =
    " \r\n \r\n \r\n \r\n \r\n \r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n\r\n";

// Every CR not followed by LF and every LF not preceded by CR becomes CR LF.
std::string NormaliseLineBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      result += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      result += "\r\n";
    } else {
      result += c;
    }
  }
  return result;
}

[[noreturn]] void RefuseOpen(const std::string& name) {
  throw EInOutError("Cannot open file " + name);
}

// The file's bytes. Only a regular file is a table: it opens without waiting, so a FIFO put
// in its place (or a device) is refused at once.
std::string ReadFileBytes(const std::string& name) {
  files::SmallFile file = files::ReadSmallFile(name, kMaxFileBytes);
  if (file.fault == files::SmallFileFault::TooLarge) throw EInOutError("Text greater than 32K");
  if (file.fault != files::SmallFileFault::None) RefuseOpen(name);
  return std::move(file.bytes);
}

}  // namespace

bool FileExists(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

HighScoreList::HighScoreList() {
  SetText(kDefaultText);
}

std::string HighScoreList::Lines(int index) const {
  if (index < 0 || index >= LineCount()) return {};
  return CutAtCharBoundary(lines_[static_cast<std::size_t>(index)]);
}

void HighScoreList::SetLines(int index, std::string_view text) {
  if (index < 0 || index >= LineCount()) return;
  lines_[static_cast<std::size_t>(index)] = CutAtCharBoundary(text);
}

std::string HighScoreList::Text() const {
  std::string text = lines_.front();
  for (std::size_t i = 1; i < lines_.size(); ++i) text += "\r\n" + lines_[i];
  return text;
}

void HighScoreList::LoadFromFile(const std::string& name) {
  SetText(NormaliseLineBreaks(ReadFileBytes(name)));
}

void HighScoreList::SaveToFile(const std::string& name) const {
  SaveToFile(name, SystemFileOps());
}

void HighScoreList::SaveToFile(const std::string& name, FileOps& ops) const {
  ReplaceFileContent(name, Text(), ops);
}

// Splits at CR LF only; after normalisation no lone CR or LF remains, and a line written
// with one keeps it as ordinary bytes.
void HighScoreList::SetText(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t brk = text.find("\r\n"); brk != std::string_view::npos;
       brk = text.find("\r\n", start)) {
    lines.emplace_back(text.substr(start, brk - start));
    start = brk + 2;
  }
  lines.emplace_back(text.substr(start));
  lines_ = std::move(lines);
}

}  // namespace zumbra::scores
