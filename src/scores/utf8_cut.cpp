#include "scores/utf8_cut.h"

namespace zumbra::scores {
namespace {

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Length of the sequence a lead byte announces, or 0 when it leads none.
std::size_t SequenceLength(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// True when a well-formed multi-byte sequence starts at `start` and runs past `cut`.
bool SequenceStraddles(std::string_view bytes, std::size_t start, std::size_t cut) {
  const std::size_t length = SequenceLength(static_cast<unsigned char>(bytes[start]));
  if (length == 0 || start + length <= cut || start + length > bytes.size()) return false;
  for (std::size_t i = start + 1; i < start + length; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(bytes[i]))) return false;
  }
  return true;
}

}  // namespace

std::string CutAtCharBoundary(std::string_view bytes, std::size_t max_bytes) {
  if (bytes.size() <= max_bytes) return std::string(bytes);
  // A sequence is at most 4 bytes, so its lead lies at most 3 bytes before the cut.
  std::size_t start = max_bytes;
  while (start > 0 && max_bytes - start < 3 &&
         IsContinuation(static_cast<unsigned char>(bytes[start]))) {
    --start;
  }
  const bool inside = IsContinuation(static_cast<unsigned char>(bytes[max_bytes]));
  if (inside && start < max_bytes && SequenceStraddles(bytes, start, max_bytes)) {
    return std::string(bytes.substr(0, start));
  }
  return std::string(bytes.substr(0, max_bytes));
}

}  // namespace zumbra::scores
