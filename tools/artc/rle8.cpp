/*
 * Compresses 8-bit pixels into a BI_RLE8 stream, bottom row first. Each row is padded to a
 * multiple of four and split greedily into repeated runs and stretches of mixed values, then
 * closed with an end-of-line mark; one end-of-bitmap mark closes the stream.
 */
#include "rle8.h"

#include <algorithm>

namespace zumbra::artc {

namespace {

// Counts are stored in a single byte.
constexpr std::size_t kMaxCount = 255;
// A run at least this long is worth leaving an absolute stretch for.
constexpr std::size_t kWorthwhileRun = 3;

// Needs at to lie inside the row; the result is then 1 to 255.
std::size_t RunLength(std::span<const std::uint8_t> row, std::size_t at) {
  std::size_t end = at + 1;
  while (end < row.size() && row[end] == row[at] && end - at < kMaxCount) ++end;
  return end - at;
}

void EmitRun(std::vector<std::uint8_t>& out, std::size_t count, std::uint8_t value) {
  out.push_back(static_cast<std::uint8_t>(count));
  out.push_back(value);
}

// Mixed values from `at` up to the next worthwhile run, at most 255 of them.
std::size_t MixedLength(std::span<const std::uint8_t> row, std::size_t at) {
  std::size_t end = at;
  while (end < row.size() && end - at < kMaxCount && RunLength(row, end) < kWorthwhileRun) {
    // Stepping over a whole short run avoids measuring its tail as a new run.
    end += RunLength(row, end);
  }
  // A pair starting at offset 254 carries end to 256, one more than a count byte holds.
  return std::min(end - at, kMaxCount);
}

void EmitMixed(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> values) {
  if (values.size() < 3) {
    // Absolute mode needs three values at least; shorter stretches go out as tiny runs.
    for (std::size_t i = 0; i < values.size();) {
      const std::size_t run = RunLength(values, i);
      EmitRun(out, run, values[i]);
      i += run;
    }
    return;
  }
  // A zero byte followed by a count of 3 or more opens absolute mode; counts 0 to 2 are escape
  // codes.
  out.push_back(0);
  out.push_back(static_cast<std::uint8_t>(values.size()));
  out.insert(out.end(), values.begin(), values.end());
  // Absolute data must fill whole 16-bit words, so five values get one zero byte.
  if (values.size() % 2 != 0) out.push_back(0);
}

// The row 7 7 7 7 1 2 3 4 becomes 4 7, then 0 4 1 2 3 4, then the end-of-line mark 0 0.
void EncodeRow(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> row) {
  for (std::size_t at = 0; at < row.size();) {
    const std::size_t run = RunLength(row, at);
    if (run >= kWorthwhileRun) {
      EmitRun(out, run, row[at]);
      at += run;
    } else {
      const std::size_t mixed = MixedLength(row, at);
      EmitMixed(out, row.subspan(at, mixed));
      at += mixed;
    }
  }
  out.push_back(0);
  out.push_back(0);
}

}  // namespace

std::vector<std::uint8_t> EncodeRle8(std::span<const std::uint8_t> pixels, int width, int height,
                                     std::uint8_t pad) {
  // Width 30 becomes 32.
  const std::size_t padded_width = (static_cast<std::size_t>(width) + 3) / 4 * 4;
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> row(padded_width, pad);
  for (int y = height - 1; y >= 0; --y) {
    const auto source = pixels.subspan(static_cast<std::size_t>(y) * width, width);
    // Only the first width entries are overwritten, so the tail keeps pad for every row.
    std::copy(source.begin(), source.end(), row.begin());
    EncodeRow(out, row);
  }
  out.push_back(0);
  out.push_back(1);
  return out;
}

}  // namespace zumbra::artc
