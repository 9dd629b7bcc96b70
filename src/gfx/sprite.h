#pragma once
// A transparent sprite: a vertical strip of equally tall frames, frame 0 at the bottom,
// drawn so that pixels of one colour leave the target untouched.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "gfx/surface.h"

namespace zumbra::gfx {

class ResourceStore;

class TSprite {
 public:
  // Loads the named bitmap; the transparent colour is its top-left pixel.
  static std::unique_ptr<TSprite> CreateFromResource(std::string_view res_name);
  static std::unique_ptr<TSprite> CreateFromResource(const ResourceStore& store,
                                                     std::string_view res_name);
  // As above with a given colour; -1 (all 32 bits set) means the top-left pixel.
  static std::unique_ptr<TSprite> CreateFromResourceColor(std::string_view res_name,
                                                          std::int32_t color);
  static std::unique_ptr<TSprite> CreateFromResourceColor(const ResourceStore& store,
                                                          std::string_view res_name,
                                                          std::int32_t color);
  // Takes the bitmap over; the transparent colour is its top-left pixel.
  // A null bitmap raises ESpriteNoBitmap.
  static std::unique_ptr<TSprite> CreateFromBitmap(std::unique_ptr<Surface> bitmap);
  // Takes the bitmap over with the given transparent colour (-1 here is plain white).
  static std::unique_ptr<TSprite> CreateFromBitmapColor(std::unique_ptr<Surface> bitmap,
                                                        ColorRef color);

  // Draws frame `frame`, `frame_height` pixels tall, with its top-left corner at (x, y) of
  // the canvas. Clipped to the canvas; allocates nothing; restores the canvas colours.
  void Draw(std::int16_t x, std::int16_t y, std::int16_t frame, std::int16_t frame_height,
            Surface& canvas) const;

  // Makes dest a copy of this sprite with bitmaps of its own.
  void CopyTo(TSprite& dest) const;

  // The transparent colour in palette-relative form, 0x02BBGGRR.
  ColorRef TransparentColorRef() const;

  const Surface* Bitmap() const { return bitmap_.get(); }
  const Surface* Mask() const { return mask_.get(); }

 private:
  // A stretch of pixels of one strip row whose mask bits are 0: they replace the target.
  struct OpaqueRun {
    std::int32_t x;
    std::int32_t length;
  };

  TSprite() = default;
  void BuildMask();
  void FindOpaqueRuns();
  void DrawRuns(int x, int y, int source_y, int frame_height, Surface& canvas) const;
  void DrawByTransfers(int x, int y, int source_y, int frame_height, Surface& canvas) const;

  std::uint8_t transparent_[3] = {0, 0, 0};  // red, green, blue
  std::unique_ptr<Surface> bitmap_;
  std::unique_ptr<Surface> mask_;
  // Opaque runs of strip row r are runs_[row_first_run_[r]] up to runs_[row_first_run_[r + 1]].
  // Empty when the image is monochrome; Draw then makes the two transfers itself.
  std::vector<OpaqueRun> runs_;
  std::vector<std::uint32_t> row_first_run_;
};

}  // namespace zumbra::gfx
