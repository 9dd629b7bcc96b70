#pragma once
// Pixels this process and the X server both see (MIT-SHM, shared pixmaps): the playfield is
// drawn in them, and the server reads it from there, so nothing is copied to send a frame.

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <span>

#include "gfx/surface.h"

namespace zumbra::app {

class X11SharedPixels {
 public:
  // nullptr unless the server makes pixmaps over shared memory of this process.
  static std::unique_ptr<X11SharedPixels> Create(xcb_connection_t* xcb, int width, int height);
  // Create on the application's own connection, where it runs on X11.
  static std::unique_ptr<X11SharedPixels> ForThisApplication(int width, int height);
  ~X11SharedPixels();
  X11SharedPixels(const X11SharedPixels&) = delete;
  X11SharedPixels& operator=(const X11SharedPixels&) = delete;

  xcb_connection_t* Connection() const { return xcb_; }
  std::uint32_t Segment() const { return segment_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::span<gfx::Pixel> Pixels() const { return {pixels_, static_cast<std::size_t>(width_) * height_}; }
  // Whether a surface draws in these pixels.
  bool Holds(const gfx::Surface& surface) const {
    return surface.Width() == width_ && surface.Height() == height_ && surface.Row(0) == pixels_;
  }

 private:
  X11SharedPixels(xcb_connection_t* xcb, std::uint32_t segment, gfx::Pixel* pixels, int width,
                  int height);

  xcb_connection_t* xcb_;
  std::uint32_t segment_;
  gfx::Pixel* pixels_;
  int width_, height_;
};

// The playfield surface: in the shared pixels where there are some, else in its own.
gfx::Surface PlayfieldSurface(const X11SharedPixels* shared, int width, int height);

}  // namespace zumbra::app
