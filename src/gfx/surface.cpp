#include "gfx/surface.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace zumbra::gfx {
namespace {

constexpr Pixel kColorBits = 0x00FFFFFFu;

// The part of a transfer that lies inside both surfaces.
struct BlitArea {
  int dx, dy, sx, sy, width, height;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// Shrinks [d, d + n) and the matching [s, s + n) so both stay inside their extents. Worked
// in 64 bits so that no coordinate, however far out, can overflow.
void ClipSpan(int& d, int& s, int& n, int d_extent, int s_extent) {
  const std::int64_t lead = std::max<std::int64_t>({0, -std::int64_t{d}, -std::int64_t{s}});
  const std::int64_t d0 = d + lead, s0 = s + lead;
  const std::int64_t length = std::min({n - lead, d_extent - d0, s_extent - s0});
  if (length <= 0) {
    n = 0;
    return;
  }
  d = static_cast<int>(d0);
  s = static_cast<int>(s0);
  n = static_cast<int>(length);
}

BlitArea ClipBlit(int dx, int dy, int width, int height, int sx, int sy, const Surface& dst,
                  const Surface& src) {
  BlitArea a{dx, dy, sx, sy, width, height};
  if (a.Empty()) return a;
  ClipSpan(a.dx, a.sx, a.width, dst.Width(), src.Width());
  ClipSpan(a.dy, a.sy, a.height, dst.Height(), src.Height());
  return a;
}

// Monochrome value of a solid colour: the nearer of black and white.
Pixel MonoFromColor(ColorRef c) {
  const int sum = static_cast<int>((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF));
  return sum >= 3 * 128 ? 1 : 0;
}

Pixel Combine(Rop rop, Pixel dst, Pixel src) {
  switch (rop) {
    case Rop::SrcAnd:
      return dst & src;
    case Rop::SrcPaint:
      return dst | src;
    default:
      return src;
  }
}

// A same-format row: raw copy, AND or OR. A row copied onto itself further right is walked
// right to left so no source pixel is overwritten before it is read.
void CombineRow(Pixel* d, const Pixel* s, int n, Rop rop, bool backwards) {
  if (rop == Rop::SrcCopy) {
    std::memmove(d, s, static_cast<std::size_t>(n) * sizeof(Pixel));
    return;
  }
  for (int k = 0; k < n; ++k) {
    const int i = backwards ? n - 1 - k : k;
    d[i] = Combine(rop, d[i], s[i]);
  }
}

// Colour source onto a monochrome row: 1 where the source has the background colour.
void ColorToMonoRow(Pixel* d, const Pixel* s, int n, Pixel bk, Rop rop) {
  for (int i = 0; i < n; ++i) {
    const Pixel bit = (s[i] & kColorBits) == (bk & kColorBits) ? 1 : 0;
    d[i] = Combine(rop, d[i], bit);
  }
}

// Monochrome source onto a colour row: 1 bits take `one`, 0 bits `zero`.
void MonoToColorRow(Pixel* d, const Pixel* s, int n, Pixel one, Pixel zero, Rop rop) {
  for (int i = 0; i < n; ++i) {
    d[i] = Combine(rop, d[i], s[i] ? one : zero);
  }
}

}  // namespace

Surface::Surface(int width, int height, bool monochrome) : monochrome_(monochrome) {
  SetSize(width, height);
}

Surface::Surface(int width, int height, std::span<Pixel> storage)
    : width_(std::max(0, width)), height_(std::max(0, height)), pixels_(storage.data()) {
  if (storage.size() < static_cast<std::size_t>(width_) * height_) {
    throw std::invalid_argument("Surface: the lent pixels are fewer than the surface has");
  }
  std::fill_n(pixels_, static_cast<std::size_t>(width_) * height_, 0);
}

Surface::Surface(const Surface& other)
    : width_(other.width_),
      height_(other.height_),
      monochrome_(other.monochrome_),
      bk_color_(other.bk_color_),
      text_color_(other.text_color_),
      owned_(other.pixels_, other.pixels_ + static_cast<std::size_t>(width_) * height_),
      pixels_(owned_.data()),
      palette_(other.palette_) {}

Surface& Surface::operator=(const Surface& other) {
  if (this != &other) *this = Surface(other);
  return *this;
}

// Moving a vector keeps its buffer, so owned pixels stay where they are.
Surface::Surface(Surface&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      monochrome_(other.monochrome_),
      bk_color_(other.bk_color_),
      text_color_(other.text_color_),
      owned_(std::move(other.owned_)),
      pixels_(std::exchange(other.pixels_, nullptr)),
      palette_(std::move(other.palette_)) {
  other.owned_.clear();
}

Surface& Surface::operator=(Surface&& other) noexcept {
  if (this == &other) return *this;
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  monochrome_ = other.monochrome_;
  bk_color_ = other.bk_color_;
  text_color_ = other.text_color_;
  owned_ = std::move(other.owned_);
  other.owned_.clear();
  pixels_ = std::exchange(other.pixels_, nullptr);
  palette_ = std::move(other.palette_);
  return *this;
}

void Surface::SetSize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  owned_.assign(static_cast<std::size_t>(width_) * height_, 0);
  pixels_ = owned_.data();
}

void Surface::SetMonochrome(bool monochrome) {
  monochrome_ = monochrome;
  std::fill_n(pixels_, static_cast<std::size_t>(width_) * height_, 0);
}

ColorRef Surface::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const Pixel p = PixelAt(x, y);
  if (monochrome_) return p ? 0x00FFFFFFu : 0;
  return ColorFromPixel(p);
}

ColorRef Surface::SetBkColor(ColorRef c) {
  return std::exchange(bk_color_, c);
}

ColorRef Surface::SetTextColor(ColorRef c) {
  return std::exchange(text_color_, c);
}

void Surface::FillRect(int left, int top, int right, int bottom, ColorRef color) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  if (left >= right || top >= bottom) return;
  const Pixel value = monochrome_ ? MonoFromColor(color) : PixelFromColor(color);
  for (int y = top; y < bottom; ++y) std::fill(Row(y) + left, Row(y) + right, value);
}

void Surface::BitBlt(int dx, int dy, int width, int height, const Surface& src, int sx, int sy,
                     Rop rop) {
  const BlitArea a = ClipBlit(dx, dy, width, height, sx, sy, *this, src);
  if (a.Empty()) return;
  const Pixel src_bk = PixelFromColor(src.bk_color_);
  const Pixel one = PixelFromColor(bk_color_);
  const Pixel zero = PixelFromColor(text_color_);
  // Within one surface a lower destination must be written bottom row first.
  const bool same = &src == this;
  const bool bottom_up = same && a.dy > a.sy;
  const bool right_to_left = same && a.dy == a.sy && a.dx > a.sx;
  for (int k = 0; k < a.height; ++k) {
    const int j = bottom_up ? a.height - 1 - k : k;
    Pixel* d = Row(a.dy + j) + a.dx;
    const Pixel* s = src.Row(a.sy + j) + a.sx;
    if (monochrome_ == src.monochrome_) {
      CombineRow(d, s, a.width, rop, right_to_left);
    } else if (monochrome_) {
      ColorToMonoRow(d, s, a.width, src_bk, rop);
    } else {
      MonoToColorRow(d, s, a.width, one, zero, rop);
    }
  }
}

}  // namespace zumbra::gfx
