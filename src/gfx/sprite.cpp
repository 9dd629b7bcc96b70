/*
 * Builds transparent sprites from bitmaps and draws single frames of them. Each creation path ends
 * in one factory, which stores the transparent colour, derives a mask from the image, blackens the
 * transparent pixels and then lists the opaque stretches of each row. Drawing between colour
 * surfaces copies those stretches directly; if either side is monochrome it combines mask and
 * image by two transfers. Image, mask and run lists describe the same pixels, so they must be
 * rebuilt or copied together.
 */
#include "gfx/sprite.h"

#include <algorithm>
#include <cstring>

#include "gfx/bitmap_resource.h"
#include "support/errors.h"

namespace zumbra::gfx {
namespace {

// Marks "take the colour from the picture". Plain white is 0x00FFFFFF, so it does not collide with
// this value.
constexpr std::int32_t kCornerPixel = -1;

std::unique_ptr<Surface> CopyOf(const std::unique_ptr<Surface>& surface) {
  return surface ? std::make_unique<Surface>(*surface) : nullptr;
}

}  // namespace

std::unique_ptr<TSprite> TSprite::CreateFromResource(std::string_view res_name) {
  return CreateFromResourceColor(EmbeddedResources(), res_name, kCornerPixel);
}

std::unique_ptr<TSprite> TSprite::CreateFromResource(const ResourceStore& store,
                                                     std::string_view res_name) {
  return CreateFromResourceColor(store, res_name, kCornerPixel);
}

std::unique_ptr<TSprite> TSprite::CreateFromResourceColor(std::string_view res_name,
                                                          std::int32_t color) {
  return CreateFromResourceColor(EmbeddedResources(), res_name, color);
}

std::unique_ptr<TSprite> TSprite::CreateFromResourceColor(const ResourceStore& store,
                                                          std::string_view res_name,
                                                          std::int32_t color) {
  std::unique_ptr<Surface> bitmap = LoadBitmapResource(store, res_name);
  if (color == kCornerPixel) return CreateFromBitmap(std::move(bitmap));
  return CreateFromBitmapColor(std::move(bitmap), static_cast<ColorRef>(color));
}

std::unique_ptr<TSprite> TSprite::CreateFromBitmap(std::unique_ptr<Surface> bitmap) {
  if (!bitmap) throw ESpriteNoBitmap();
  // Read before the bitmap is moved away. A bitmap without pixels gives 0, which is black.
  const ColorRef corner = bitmap->GetPixel(0, 0);
  return CreateFromBitmapColor(std::move(bitmap), corner);
}

std::unique_ptr<TSprite> TSprite::CreateFromBitmapColor(std::unique_ptr<Surface> bitmap,
                                                        ColorRef color) {
  if (!bitmap) throw ESpriteNoBitmap();
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<TSprite> sprite(new TSprite);
  sprite->bitmap_ = std::move(bitmap);
  // Keeps the low three bytes and drops the top one: 0x00102030 is stored as red 0x30, green 0x20,
  // blue 0x10.
  sprite->transparent_[0] = color & 0xFF;
  sprite->transparent_[1] = (color >> 8) & 0xFF;
  sprite->transparent_[2] = (color >> 16) & 0xFF;
  // The order matters: the runs are read from the mask.
  sprite->BuildMask();
  sprite->FindOpaqueRuns();
  return sprite;
}

// The mask marks the transparent pixels with 1 bits; the image's transparent pixels are then
// made black so that OR-ing the image leaves the target under them unchanged.
void TSprite::BuildMask() {
  Surface& image = *bitmap_;
  const int w = image.Width();
  const int h = image.Height();
  mask_ = std::make_unique<Surface>();
  mask_->SetMonochrome(true);
  mask_->SetSize(w, h);
  // A transfer from colour to monochrome writes 1 where the source pixel equals the source's
  // background colour, so that colour must be set on the image first.
  image.SetBkColor(TransparentColorRef());
  mask_->BitBlt(0, 0, w, h, image, 0, 0, Rop::SrcCopy);
  if (TransparentColorRef() == kPaletteBlack) return;
  // Going back to colour, 1 bits become the image's background and 0 bits its text colour. AND
  // with black clears the transparent pixels, and AND with white keeps the rest.
  image.SetBkColor(kPaletteBlack);
  image.SetTextColor(kPaletteWhite);
  image.BitBlt(0, 0, w, h, *mask_, 0, 0, Rop::SrcAnd);
}

void TSprite::FindOpaqueRuns() {
  runs_.clear();
  row_first_run_.clear();
  if (bitmap_->Monochrome()) return;
  const int w = mask_->Width();
  row_first_run_.reserve(static_cast<std::size_t>(mask_->Height()) + 1);
  for (int r = 0; r < mask_->Height(); ++r) {
    // Recorded even for rows without opaque pixels, whose start then equals the next row's start.
    // Mask bits 1 1 0 0 0 1 give the single run {2, 3}.
    row_first_run_.push_back(static_cast<std::uint32_t>(runs_.size()));
    const Pixel* bits = mask_->Row(r);
    for (int i = 0; i < w;) {
      if (bits[i]) {
        ++i;
        continue;
      }
      const int start = i;
      while (i < w && !bits[i]) ++i;
      runs_.push_back({start, i - start});
    }
  }
  // The extra last entry lets DrawRuns read row + 1 for the bottom row too.
  row_first_run_.push_back(static_cast<std::uint32_t>(runs_.size()));
}

void TSprite::Draw(std::int16_t x, std::int16_t y, std::int16_t frame, std::int16_t frame_height,
                   Surface& canvas) const {
  // True for a sprite whose bitmaps CopyTo had to drop.
  if (!bitmap_) return;
  // Frames count from the bottom: in a strip 96 tall with frames of 32, frame 0 starts at row 64
  // and frame 2 at row 0.
  const auto source_y = static_cast<std::int16_t>(bitmap_->Height() - (frame + 1) * frame_height);
  // With these colours a mask bit of 1 becomes white on a colour canvas and survives the AND,
  // while 0 becomes black and cuts the hole.
  const ColorRef old_bk = canvas.SetBkColor(kPaletteWhite);
  const ColorRef old_text = canvas.SetTextColor(kPaletteBlack);
  if (canvas.Monochrome() || bitmap_->Monochrome()) {
    DrawByTransfers(x, y, source_y, frame_height, canvas);
  } else {
    DrawRuns(x, y, source_y, frame_height, canvas);
  }
  canvas.SetBkColor(old_bk);
  canvas.SetTextColor(old_text);
}

// The classic pair of transfers: the mask cuts a black hole, the image fills it.
void TSprite::DrawByTransfers(int x, int y, int source_y, int frame_height, Surface& canvas) const {
  canvas.BitBlt(x, y, mask_->Width(), frame_height, *mask_, 0, source_y, Rop::SrcAnd);
  canvas.BitBlt(x, y, bitmap_->Width(), frame_height, *bitmap_, 0, source_y, Rop::SrcPaint);
}

// The net effect of the two transfers onto a colour target: every opaque pixel replaces the
// target pixel, every transparent one leaves it. Rows outside the strip or the canvas and
// columns outside the canvas are skipped, as the transfers' clipping would.
void TSprite::DrawRuns(int x, int y, int source_y, int frame_height, Surface& canvas) const {
  // Both bounds count rows within the frame: y = -5 starts at 5, and a frame wholly above the
  // strip leaves first at or past last, so nothing is drawn.
  const int first = std::max({0, -source_y, -y});
  const int last = std::min({frame_height, bitmap_->Height() - source_y, canvas.Height() - y});
  const int canvas_width = canvas.Width();
  if (x >= canvas_width || x + bitmap_->Width() <= 0) return;
  for (int j = first; j < last; ++j) {
    const int row = source_y + j;
    const Pixel* src = bitmap_->Row(row);
    Pixel* dst = canvas.Row(y + j);
    const OpaqueRun* run = runs_.data() + row_first_run_[row];
    const OpaqueRun* end = runs_.data() + row_first_run_[row + 1];
    for (; run != end; ++run) {
      const int from = std::max(x + run->x, 0);
      const int to = std::min(x + run->x + run->length, canvas_width);
      if (from < to) {
        // from - x turns the canvas column back into a strip column. With x = -3, the run {2, 4}
        // covers canvas columns 0 to 2 and reads from strip column 3.
        std::memcpy(dst + from, src + (from - x),
                    static_cast<std::size_t>(to - from) * sizeof(Pixel));
      }
    }
  }
}

void TSprite::CopyTo(TSprite& dest) const {
  if (&dest == this) return;
  std::copy(std::begin(transparent_), std::end(transparent_), dest.transparent_);
  try {
    // Everything that can run out of memory is copied into locals first; the moves below then
    // replace image, mask and runs together.
    std::unique_ptr<Surface> bitmap = CopyOf(bitmap_);
    std::unique_ptr<Surface> mask = CopyOf(mask_);
    std::vector<OpaqueRun> runs = runs_;
    std::vector<std::uint32_t> row_first_run = row_first_run_;
    dest.bitmap_ = std::move(bitmap);
    dest.mask_ = std::move(mask);
    dest.runs_ = std::move(runs);
    dest.row_first_run_ = std::move(row_first_run);
  } catch (...) {
    // A sprite left without its bitmaps can only be destroyed.
    dest.bitmap_.reset();
    dest.mask_.reset();
    dest.runs_.clear();
    dest.row_first_run_.clear();
    throw;
  }
}

ColorRef TSprite::TransparentColorRef() const {
  return 0x02000000u | (static_cast<ColorRef>(transparent_[2]) << 16) |
         (static_cast<ColorRef>(transparent_[1]) << 8) | transparent_[0];
}

}  // namespace zumbra::gfx
