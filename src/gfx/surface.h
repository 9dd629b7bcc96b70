#pragma once
// A bitmap with its drawing canvas: the pixels, the canvas's background and text colours,
// solid fills and bit-block transfers with the three raster operations the game uses.

#include <cstdint>
#include <span>
#include <vector>

namespace zumbra::gfx {

// A pixel of a colour surface, 0xFFRRGGBB: black has all colour bits 0 and white all 1, so
// AND and OR of pixel values mask and paint; the constant top byte keeps the layout that
// QImage::Format_RGB32 and the PNG writer expect. A monochrome surface holds 0 or 1.
using Pixel = std::uint32_t;

// A colour as the program hands it to the canvas: 0x00BBGGRR, optionally with a flag byte
// on top (0x02BBGGRR is the palette-relative form). The flag byte is ignored.
using ColorRef = std::uint32_t;

inline constexpr ColorRef kPaletteBlack = 0x02000000;
inline constexpr ColorRef kPaletteWhite = 0x02FFFFFF;

// Raster operations, with the values the classic device used for them.
enum class Rop : std::uint32_t {
  SrcCopy = 0x00CC0020,   // destination := source
  SrcAnd = 0x008800C6,    // destination := destination AND source
  SrcPaint = 0x00EE0086,  // destination := destination OR source
};

// The pixel value of a colour on a colour surface.
constexpr Pixel PixelFromColor(ColorRef c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
// The plain colour (flag byte 0) of a colour-surface pixel.
constexpr ColorRef ColorFromPixel(Pixel p) {
  return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height, bool monochrome = false);
  // A black colour surface drawn in pixels lent to it, such as memory a display reads from;
  // storage holds at least width x height pixels and outlives the surface.
  Surface(int width, int height, std::span<Pixel> storage);
  // A copy always has pixels of its own.
  Surface(const Surface& other);
  Surface& operator=(const Surface& other);
  Surface(Surface&& other) noexcept;
  Surface& operator=(Surface&& other) noexcept;
  ~Surface() = default;

  // Resizes to width x height; every pixel becomes 0 (black, or a 0 bit). Allocates, and
  // leaves lent pixels alone from then on.
  void SetSize(int width, int height);
  // Makes the surface one bit per pixel (or colour again); its pixels become 0.
  void SetMonochrome(bool monochrome);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Monochrome() const { return monochrome_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  // Raw pixel access; rows are Width() pixels long with no padding, row 0 at the top.
  Pixel* Row(int y) { return pixels_ + static_cast<std::size_t>(y) * width_; }
  const Pixel* Row(int y) const { return pixels_ + static_cast<std::size_t>(y) * width_; }
  Pixel PixelAt(int x, int y) const { return Row(y)[x]; }
  void SetPixelAt(int x, int y, Pixel p) { Row(y)[x] = p; }

  // The colour of a pixel as the canvas's pixel read gives it (plain RGB, flag byte 0);
  // a monochrome pixel reads as black or white. Outside the surface it reads as black.
  ColorRef GetPixel(int x, int y) const;

  // Canvas colours used by the transfers between colour and monochrome surfaces.
  // Each setter returns the colour it replaced. Both start as white background, black text.
  ColorRef SetBkColor(ColorRef c);
  ColorRef SetTextColor(ColorRef c);
  ColorRef BkColor() const { return bk_color_; }
  ColorRef TextColor() const { return text_color_; }

  // Fills the rectangle [left, right) x [top, bottom) with a solid colour, clipped.
  void FillRect(int left, int top, int right, int bottom, ColorRef color);

  // Copies a width x height block from src at (sx, sy) to (dx, dy) with a raster operation.
  // Colour to monochrome: 1 where the source pixel equals the source's background colour.
  // Monochrome to colour: 1 bits take this surface's background colour, 0 bits its text
  // colour. Clipped to both surfaces; nothing outside either is read or written.
  void BitBlt(int dx, int dy, int width, int height, const Surface& src, int sx, int sy,
              Rop rop);

  // The palette the bitmap carries (empty when it has none), as plain colours 0x00BBGGRR.
  const std::vector<ColorRef>& Palette() const { return palette_; }
  void SetPalette(std::vector<ColorRef> palette) { palette_ = std::move(palette); }

 private:
  int width_ = 0;
  int height_ = 0;
  bool monochrome_ = false;
  ColorRef bk_color_ = 0x00FFFFFF;
  ColorRef text_color_ = 0x00000000;
  std::vector<Pixel> owned_;
  Pixel* pixels_ = nullptr;  // owned_'s, or the lent ones
  std::vector<ColorRef> palette_;
};

}  // namespace zumbra::gfx
