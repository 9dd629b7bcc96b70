#pragma once
// A replay's text line by line, read in bounded pieces: at most one block of the stream and
// one line are held at a time, a line longer than kMaxReplayLineBytes or a stream longer than
// kMaxReplayFileBytes is refused at its line before more is read, and a line's words are
// views into it, never copies.

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "game/replay.h"

namespace zumbra::game {

// A text for a message: at most 40 characters of it in quotes, control and non-ASCII bytes
// written as \xNN, "..." after the quotes when more was left out.
std::string Quoted(std::string_view text);

// One line split into words, with its number for messages. Valid until the next line is read.
class ReplayLine {
 public:
  // The longest line a replay has: "world", a table's name and its 61 values.
  static constexpr std::size_t kMaxWords = 63;

  ReplayLine(int number, std::string_view text);
  int Number() const { return number_; }
  // Every word of the line, those past kMaxWords too.
  std::size_t Size() const { return size_; }
  // Empty past the last word and past kMaxWords.
  std::string_view Word(std::size_t i) const { return i < kMaxWords ? words_[i] : ""; }

  [[noreturn]] void Refuse(const std::string& why) const;
  std::int64_t Integer(std::size_t i, std::int64_t min, std::int64_t max,
                       const std::string& what) const;
  std::uint64_t Hex(std::size_t i, const std::string& what) const;

 private:
  int number_;
  std::size_t size_ = 0;
  std::array<std::string_view, kMaxWords> words_{};
};

class ReplayLines {
 public:
  explicit ReplayLines(std::istream& in);
  // Line 1 as it is, comment or not; false when the stream is empty.
  bool First();
  // The next line that matters, skipping blank lines and those starting with '#'.
  bool Next();
  ReplayLine Current() const { return ReplayLine(number_, {text_.data(), length_}); }
  ReplayLine Required(const std::string& what);

 private:
  bool ReadLine();
  bool Refill();
  [[noreturn]] void Refuse(const std::string& why) const;

  std::istream& in_;
  std::vector<char> block_;
  std::size_t at_ = 0, filled_ = 0;
  std::array<char, kMaxReplayLineBytes> text_{};
  std::size_t length_ = 0;
  std::uint64_t total_ = 0;
  int number_ = 0;
};

}  // namespace zumbra::game
