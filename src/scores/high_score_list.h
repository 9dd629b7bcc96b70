#pragma once
// The high-score table as the text of its file, addressed line by line: the names of ranks
// 1 to 6 in lines 0 to 5, their scores in lines 6 to 11, anything after kept as it came.

#include <string>
#include <string_view>
#include <vector>

#include "files/file_replace.h"

namespace zumbra::scores {

// The table's file, resolved against the current directory at each use.
inline constexpr char kHighScoreFileName[] = "zuhigh.dat";

// Files longer than this are refused rather than read.
inline constexpr std::size_t kMaxFileBytes = 32758;

// True when `name` is an existing regular file; a directory or anything else counts as absent.
bool FileExists(const std::string& name);

class HighScoreList {
 public:
  // Six blank names, six scores " 0" and an empty line, each ended by CR LF.
  HighScoreList();

  // Line `index`, cut to kMaxLineBytes; an index past either end reads as the empty text.
  std::string Lines(int index) const;

  // Replaces the text of an existing line (cut to kMaxLineBytes) and keeps its line break.
  // A line that does not exist is not made: the list never grows or shrinks.
  void SetLines(int index, std::string_view text);

  int LineCount() const { return static_cast<int>(lines_.size()); }

  // The whole text, lines joined by CR LF, exactly as SaveToFile writes it.
  std::string Text() const;

  // Replaces the whole list by the file's text with every lone CR or LF made a CR LF.
  // Throws EInOutError "Cannot open file <name>" or "Text greater than 32K"; the list is
  // untouched when it throws.
  void LoadFromFile(const std::string& name);

  // Writes Text() as the file's whole content, byte for byte. Throws EInOutError
  // "Cannot create file <name>" and then leaves the old file as it was.
  void SaveToFile(const std::string& name) const;
  void SaveToFile(const std::string& name, FileOps& ops) const;

 private:
  void SetText(std::string_view text);

  std::vector<std::string> lines_;  // never empty
};

}  // namespace zumbra::scores
