/*
 * Turns a stream into numbered lines, and each line into words and checked numbers. Bytes pass
 * from the stream into a block and from there into one line buffer, which joins the pieces of a
 * line that spans blocks. Bad text, an overlong line or a failed read ends in a ReplayError that
 * names the line, so callers need no error returns.
 */
#include "game/replay_lines.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace zumbra::game {
namespace {

constexpr std::size_t kBlockBytes = 16 * 1024;
constexpr std::size_t kQuotedChars = 40;

bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text.substr(0, kQuotedChars)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(byte));
      out += hex;
    } else {
      out += c;
    }
  }
  out += text.size() > kQuotedChars ? "\"..." : "\"";
  return out;
}

ReplayLine::ReplayLine(int number, std::string_view text) : number_(number) {
  std::size_t at = 0;
  while (true) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at == text.size()) break;
    const std::size_t start = at;
    while (at < text.size() && !IsSpace(text[at])) ++at;
    // Only storing stops at the limit while the count goes on, so a line of 70 words fails a
    // caller's size check instead of passing for 63.
    if (size_ < kMaxWords) words_[size_] = text.substr(start, at - start);
    ++size_;
  }
}

void ReplayLine::Refuse(const std::string& why) const {
  throw ReplayError("line " + std::to_string(number_) + ": " + why);
}

std::int64_t ReplayLine::Integer(std::size_t i, std::int64_t min, std::int64_t max,
                                 const std::string& what) const {
  std::int64_t value = 0;
  const std::string_view word = Word(i);
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars skips no blanks, takes no '+' and reports overflow as an error; the end test
  // refuses trailing text, as in "12x".
  if (word.empty() || error != std::errc() || end != word.data() + word.size() || value < min ||
      value > max) {
    Refuse(what + " needs a number from " + std::to_string(min) + " to " + std::to_string(max));
  }
  return value;
}

std::uint64_t ReplayLine::Hex(std::size_t i, const std::string& what) const {
  std::uint64_t value = 0;
  const std::string_view word = Word(i);
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
  // Leading zeros are required by the length test. A "0x" prefix fails too, because parsing stops
  // at the 'x'.
  if (word.size() != 16 || error != std::errc() || end != word.data() + word.size()) {
    Refuse(what + " needs 16 hexadecimal digits");
  }
  return value;
}

ReplayLines::ReplayLines(std::istream& in) : in_(in), block_(kBlockBytes) {}

void ReplayLines::Refuse(const std::string& why) const {
  throw ReplayError("line " + std::to_string(number_) + ": " + why);
}

bool ReplayLines::First() {
  return ReadLine();
}

bool ReplayLines::Next() {
  while (ReadLine()) {
    const std::string_view text(text_.data(), length_);
    const auto first = text.find_first_not_of(" \t");
    if (first != std::string_view::npos && text[first] != '#') return true;
  }
  return false;
}

ReplayLine ReplayLines::Required(const std::string& what) {
  if (!Next()) Current().Refuse("the file ends before " + what);
  return Current();
}

// The next block; false at the end. Past the size limit one byte more says whether the
// stream is longer, and nothing further is read.
bool ReplayLines::Refill() {
  at_ = filled_ = 0;
  if (total_ >= kMaxReplayFileBytes) {
    if (in_.peek() == std::char_traits<char>::eof()) return false;
    Refuse("the file is longer than " + std::to_string(kMaxReplayFileBytes >> 20) + " MiB");
  }
  const auto want = static_cast<std::streamsize>(
      std::min<std::uint64_t>(block_.size(), kMaxReplayFileBytes - total_));
  in_.read(block_.data(), want);
  // read() catches an exception from the stream buffer and sets badbit, while a short last block
  // sets only eofbit and failbit and is still used.
  if (in_.bad()) Refuse("the file cannot be read");
  filled_ = static_cast<std::size_t>(in_.gcount());
  total_ += filled_;
  return filled_ > 0;
}

// The next line's bytes without its '\n' and a '\r' before it; false when none are left.
bool ReplayLines::ReadLine() {
  ++number_;
  length_ = 0;
  bool any = false;
  while (at_ < filled_ || Refill()) {
    any = true;
    const char* start = block_.data() + at_;
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', filled_ - at_));
    const std::size_t take = newline ? static_cast<std::size_t>(newline - start) : filled_ - at_;
    // Tested before the copy and against what earlier pieces left free, so text_ cannot overflow.
    if (take > text_.size() - length_) {
      Refuse("the line is longer than " + std::to_string(kMaxReplayLineBytes) + " bytes");
    }
    std::memcpy(text_.data() + length_, start, take);
    length_ += take;
    at_ += take;
    if (newline) {
      ++at_;
      break;
    }
  }
  // Done after the loop because the '\r' may end one block and its '\n' begin the next.
  if (length_ > 0 && text_[length_ - 1] == '\r') --length_;
  return any;
}

}  // namespace zumbra::game
