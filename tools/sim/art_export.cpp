/*
 * Turns the embedded pictures into files that can be looked at outside the game, all driven by one
 * table of names, frame counts and storage forms. The export path copies the stored bytes,
 * building a file header where the picture is only a packed DIB. The contact sheet path decodes
 * each picture to a surface, places its frames in rows, and only then creates the sheet, because
 * its height depends on the finished layout. Labels and enlarged pixels both end up as clipped
 * squares on that sheet.
 */
#include "art_export.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/bitmap_resource.h"
#include "gfx/surface.h"
#include "png_writer.h"
#include "support/errors.h"

namespace zumbra::sim {

namespace {

// The frames of a strip are bands of equal height stacked vertically, so the picture's height
// should be a multiple of the frame count.
struct Picture {
  std::string_view name;
  int frames;
  bool is_bmp_file;  // stored as a whole BMP file rather than a packed DIB
};

constexpr std::array<Picture, 14> kPictures = {{{"CAN", 1, false},
                                                {"SPRAY", 4, false},
                                                {"STINGER", 1, false},
                                                {"CANFADE", 4, false},
                                                {"POOF", 4, false},
                                                {"BEE1", 2, false},
                                                {"BEE2", 2, false},
                                                {"BEE3", 2, false},
                                                {"BEE4", 2, false},
                                                {"BEE5", 2, false},
                                                {"BEE6", 2, false},
                                                {"CANICON", 1, true},
                                                {"MAINICON", 1, true},
                                                {"ICON", 1, true}}};

constexpr std::size_t kFileHeaderSize = 14;
constexpr int kScale = 4;
constexpr int kLabelScale = 2;
constexpr int kGap = 12;
constexpr int kSheetWidth = 1400;
constexpr gfx::Pixel kSheetGrey = 0xFF303030u;
constexpr gfx::Pixel kPlayfieldBlack = 0xFF000000u;
constexpr gfx::Pixel kLabelColour = 0xFFE0E0E0u;
constexpr gfx::Pixel kMagenta = 0xFFFF00FFu;

// ---- A 3 x 5 font of capitals and digits for the labels ----

constexpr int kGlyphWidth = 3;
constexpr int kGlyphHeight = 5;

// Each row must hold at least kGlyphWidth characters, since DrawLabel indexes that far; '#' is
// drawn and any other character leaves the sheet as it was.
struct Glyph {
  char ch;
  std::array<const char*, kGlyphHeight> rows;
};

constexpr Glyph kGlyphs[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}}, {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}}, {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}}, {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}}, {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#.#", "#.#", "###", "###", "#.#"}}, {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}}, {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"##.", "..#", ".#.", "#..", "###"}}, {'3', {"##.", "..#", ".#.", "..#", "##."}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "##.", "..#", "##."}},
    {'6', {".##", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "##."}},
    {' ', {"...", "...", "...", "...", "..."}}, {'-', {"...", "...", "###", "...", "..."}},
    {'.', {"...", "...", "...", "...", ".#."}}, {'#', {"#.#", "###", "#.#", "###", "#.#"}},
};

constexpr Glyph kUnknown = {'?', {"###", "#.#", "#.#", "#.#", "###"}};

const Glyph& GlyphFor(char ch) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold. Lower-case letters share the capitals' glyphs.
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.ch == upper) return glyph;
  }
  return kUnknown;
}

void FillSquare(gfx::Surface& target, int x, int y, int size, gfx::Pixel colour) {
  for (int dy = 0; dy < size; ++dy) {
    for (int dx = 0; dx < size; ++dx) {
      const int px = x + dx;
      const int py = y + dy;
      // Clipping is done pixel by pixel, so a square that hangs over an edge is cut there instead
      // of writing outside the surface.
      if (px >= 0 && py >= 0 && px < target.Width() && py < target.Height()) {
        target.SetPixelAt(px, py, colour);
      }
    }
  }
}

void DrawLabel(gfx::Surface& target, int x, int y, std::string_view text) {
  for (char ch : text) {
    const Glyph& glyph = GlyphFor(ch);
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int col = 0; col < kGlyphWidth; ++col) {
        if (glyph.rows[row][col] == '#') {
          FillSquare(target, x + col * kLabelScale, y + row * kLabelScale, kLabelScale,
                     kLabelColour);
        }
      }
    }
    // One empty column follows each glyph, so a character takes (3 + 1) * 2 = 8 pixels and "BEE1
    // 0" takes 48. WriteContactSheet reserves width by the same step, so the two must change
    // together.
    x += (kGlyphWidth + 1) * kLabelScale;
  }
}

// Five glyph rows and two empty ones at scale 2: 14 pixels, of which the last 4 separate the label
// from the picture under it.
constexpr int kLabelHeight = (kGlyphHeight + 2) * kLabelScale;

// ---- Export ----

std::span<const std::uint8_t> StoredBytes(std::string_view name) {
  const std::span<const std::uint8_t> bytes = gfx::EmbeddedResources().Find(name);
  // An empty span is taken as a missing resource, so callers get at least one byte.
  if (bytes.empty()) throw EResNotFound("Cannot find the bitmap " + std::string(name));
  return bytes;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  // Lowest byte first, the order BMP fields use: 1078, or 0x436, becomes 36 04 00 00.
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The file header a packed DIB needs to become a .bmp file.
std::vector<std::uint8_t> FileHeaderFor(std::span<const std::uint8_t> dib) {
  // The fields are put together byte by byte from their little-endian order, so neither alignment
  // nor the host's byte order matters. The offsets are those of a BITMAPINFOHEADER, and the DIB
  // must have at least 36 bytes for them to be read.
  const std::uint32_t header_size = dib[0] | dib[1] << 8 | dib[2] << 16 | dib[3] << 24;
  const std::uint32_t clr_used = dib[32] | dib[33] << 8 | dib[34] << 16 | dib[35] << 24;
  const int bit_count = dib[14] | dib[15] << 8;
  // A colour count of zero means the full palette for the depth: 256 entries at 8 bits, 2 at 1
  // bit, and no palette above 8 bits.
  const std::uint32_t colours = clr_used != 0 ? clr_used : (bit_count <= 8 ? 1u << bit_count : 0);
  std::vector<std::uint8_t> out = {'B', 'M'};
  Put32(out, static_cast<std::uint32_t>(kFileHeaderSize + dib.size()));
  Put32(out, 0);
  // Where the pixels start, counted from the beginning of the file. A 40-byte header with 256
  // colours of 4 bytes gives 14 + 40 + 1024 = 1078.
  Put32(out, static_cast<std::uint32_t>(kFileHeaderSize + header_size + 4 * colours));
  return out;
}

void WriteFile(const std::string& path, std::span<const std::uint8_t> head,
               std::span<const std::uint8_t> body) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
  out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
  // A stream that has failed stays failed, so this one test covers opening and both writes; the
  // flush brings out errors in bytes that were still buffered.
  if (!out.flush()) throw EInOutError("Cannot create file " + path);
}

// ---- Contact sheet ----

std::unique_ptr<gfx::Surface> Decode(const Picture& picture) {
  std::span<const std::uint8_t> bytes = StoredBytes(picture.name);
  // Dropping the file header leaves a packed DIB, the same form the sprite strips are stored in,
  // so one loader serves both.
  if (picture.is_bmp_file) bytes = bytes.subspan(kFileHeaderSize);
  gfx::ResourceStore one;
  one.Add(std::string(picture.name), bytes);
  return gfx::LoadBitmapResource(one, picture.name);
}

// Frame `frame` of a strip (frame 0 the bottom band), enlarged, with its top-left at (x, y).
void DrawFrame(gfx::Surface& sheet, const gfx::Surface& strip, const Picture& picture, int frame,
               int x, int y) {
  const int frame_height = strip.Height() / picture.frames;
  // Frames are counted from the bottom: in a strip 40 high with 4 frames, frame 0 starts at row 30
  // and frame 3 at row 0.
  const int top = strip.Height() - (frame + 1) * frame_height;
  for (int row = 0; row < frame_height; ++row) {
    for (int col = 0; col < strip.Width(); ++col) {
      gfx::Pixel p = strip.PixelAt(col, top + row);
      // Magenta marks transparency in the sprites only; in an icon it is kept as an ordinary
      // colour.
      if (!picture.is_bmp_file && p == kMagenta) p = kPlayfieldBlack;
      FillSquare(sheet, x + col * kScale, y + row * kScale, kScale, p);
    }
  }
}

struct Placement {
  int x = 0;
  int y = 0;
};

// Lays the frames out in rows, left to right, wrapping at the sheet width.
class SheetLayout {
 public:
  Placement Place(int width, int height) {
    // The test for x_ > kGap keeps a frame wider than the sheet from wrapping out of a row that is
    // still empty. With frames 400 wide, three fit at x = 12, 424 and 836; the fourth would need
    // 1248 + 400 + 12 = 1660, so it starts the next row at x = 12.
    if (x_ + width + kGap > kSheetWidth && x_ > kGap) {
      x_ = kGap;
      y_ += row_height_ + kGap;
      row_height_ = 0;
    }
    const Placement at{x_, y_};
    x_ += width + kGap;
    // The tallest frame sets the row's height, so the next row clears all of them.
    row_height_ = std::max(row_height_, height);
    return at;
  }
  // Includes the bottom margin and covers only what has been placed so far, so it is to be read
  // after the last Place.
  int Height() const { return y_ + row_height_ + kGap; }

 private:
  int x_ = kGap;
  int y_ = kGap;
  int row_height_ = 0;
};

// Both pointers are borrowed: the picture from the constant table, the strip from the surfaces
// WriteContactSheet holds until the sheet is written.
struct SheetItem {
  const Picture* picture;
  const gfx::Surface* strip;
  int frame;
  Placement at;
};

}  // namespace

void ExportArt(const std::string& dir) {
  for (const Picture& picture : kPictures) {
    const std::span<const std::uint8_t> bytes = StoredBytes(picture.name);
    // The directory must already exist, as opening a file does not create it. A failure stops the
    // loop, and the files written before it remain.
    const std::string path = dir + "/" + std::string(picture.name) + ".bmp";
    if (picture.is_bmp_file) {
      WriteFile(path, {}, bytes);
    } else {
      WriteFile(path, FileHeaderFor(bytes), bytes);
    }
  }
}

void WriteContactSheet(const std::string& png_path) {
  // Holding the surfaces through unique_ptr keeps their addresses fixed when the vector grows,
  // which the strip pointers in items rely on.
  std::vector<std::unique_ptr<gfx::Surface>> strips;
  std::vector<SheetItem> items;
  SheetLayout layout;
  for (const Picture& picture : kPictures) {
    strips.push_back(Decode(picture));
    const gfx::Surface& strip = *strips.back();
    const int width = strip.Width() * kScale;
    // The division comes first, giving one frame's height: 40 rows in 4 frames make 10 * 4 + 14 =
    // 54 pixels with the label.
    const int height = strip.Height() / picture.frames * kScale + kLabelHeight;
    for (int frame = 0; frame < picture.frames; ++frame) {
      // The 2 stands for the space and a one-digit frame number. "CANFADE 0" needs 9 * 8 = 72
      // pixels, and a picture narrower than its label is given the label's width so that
      // neighbouring labels do not overlap.
      const int label_width = static_cast<int>(picture.name.size() + 2) * 4 * kLabelScale;
      items.push_back(
          {&picture, &strip, frame, layout.Place(std::max(width, label_width), height)});
    }
  }
  gfx::Surface sheet(kSheetWidth, layout.Height());
  sheet.FillRect(0, 0, sheet.Width(), sheet.Height(), gfx::ColorFromPixel(kSheetGrey));
  for (const SheetItem& item : items) {
    DrawLabel(sheet, item.at.x, item.at.y,
              std::string(item.picture->name) + " " + std::to_string(item.frame));
    DrawFrame(sheet, *item.strip, *item.picture, item.frame, item.at.x, item.at.y + kLabelHeight);
  }
  WritePng(sheet, png_path);
}

}  // namespace zumbra::sim
