#pragma once
// The playfield as the X server sees it, for one window: a pixmap over the pixels the game
// draws in where they are shared with the server, else a copy the changes are sent to. The
// server enlarges it into the window nearest-neighbour, so a zoom costs the program nothing.

#include <xcb/xcb.h>
#include <QRect>

#include <memory>
#include <vector>

namespace zumbra::gfx {
class Surface;
}

namespace zumbra::app {

class X11SharedPixels;

class X11PlayfieldCopy {
 public:
  // For a playfield of width x height drawn in shared where that is not nullptr. nullptr
  // where the server cannot enlarge pictures (RENDER before 0.6) or the window's pixels are
  // not the playfield's 0x..RRGGBB in 32 bits.
  static std::unique_ptr<X11PlayfieldCopy> ForWindow(xcb_connection_t* xcb, xcb_window_t window,
                                                     int width, int height,
                                                     const X11SharedPixels* shared);
  // Frees what the server holds for it; the window may be gone already.
  ~X11PlayfieldCopy();
  X11PlayfieldCopy(const X11PlayfieldCopy&) = delete;
  X11PlayfieldCopy& operator=(const X11PlayfieldCopy&) = delete;

  xcb_window_t Window() const { return window_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Whether the server reads the shared pixels themselves.
  bool ReadsSharedPixels() const { return shared_ != nullptr; }

  // Sends a rectangle of surface, which has the copy's size, to the copy, unless the server
  // reads the surface's own pixels.
  void Upload(const gfx::Surface& surface, const QRect& rect);
  // Draws a rectangle of the copy into the window, scale times as large, the playfield's
  // top-left corner at origin (window pixels).
  void Draw(const QRect& rect, int scale, QPoint origin);
  // Sends what was asked.
  void Flush();
  // With shared pixels: returns once the server has drawn what was flushed, after which the
  // game may draw into them again. Usually the answer is long back by then.
  void WaitUntilShown();

 private:
  X11PlayfieldCopy(xcb_connection_t* xcb, xcb_window_t window, int width, int height);
  bool Create(std::uint32_t format, std::uint8_t depth, const X11SharedPixels* shared);
  void MakePixmap(const X11SharedPixels* shared);
  void SetScale(int scale);

  xcb_connection_t* xcb_;
  xcb_window_t window_;
  int width_, height_;
  std::uint8_t depth_ = 0;
  xcb_pixmap_t pixmap_ = 0;
  std::uint32_t gc_ = 0;
  std::uint32_t source_ = 0;  // picture of the copy, enlarged by its transform
  std::uint32_t target_ = 0;  // picture of the window
  int scale_ = 0;
  const std::uint32_t* shared_ = nullptr;  // the pixels the pixmap lies over, if shared
  unsigned int shown_check_ = 0;           // a request answered once the server has drawn
  bool shown_check_pending_ = false;
  std::vector<std::uint32_t> rows_;        // a rectangle's rows packed for a request
};

}  // namespace zumbra::app
