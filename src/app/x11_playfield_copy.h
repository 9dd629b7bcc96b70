#pragma once
// A copy of the playfield kept by the X server for one window. Changed pixels are sent to it
// at the playfield's own size, through shared memory where the server offers it, and the
// server enlarges them into the window nearest-neighbour: a zoom costs the program nothing.

#include <xcb/xcb.h>
#include <QRect>

#include <memory>
#include <vector>

namespace zumbra::gfx {
class Surface;
}

namespace zumbra::app {

class X11PlayfieldCopy {
 public:
  enum class Transfer { kSharedMemoryWhereOffered, kRequestsOnly };

  // nullptr where the server cannot enlarge pictures (RENDER before 0.6) or the window's
  // pixels are not the playfield's 0x..RRGGBB in 32 bits.
  static std::unique_ptr<X11PlayfieldCopy> ForWindow(xcb_connection_t* xcb, xcb_window_t window,
                                                     int width, int height, Transfer transfer);
  // Frees what the server holds for it; the window may be gone already.
  ~X11PlayfieldCopy();
  X11PlayfieldCopy(const X11PlayfieldCopy&) = delete;
  X11PlayfieldCopy& operator=(const X11PlayfieldCopy&) = delete;

  xcb_window_t Window() const { return window_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool SharesMemory() const { return shared_ != nullptr; }

  // Sends a rectangle of surface, which has the copy's size, to the copy.
  void Upload(const gfx::Surface& surface, const QRect& rect);
  // Draws a rectangle of the copy into the window, scale times as large, the playfield's
  // top-left corner at origin (window pixels).
  void Draw(const QRect& rect, int scale, QPoint origin);
  // Sends what was asked. Shared pixels are not written again until the server has read them.
  void Flush();

 private:
  X11PlayfieldCopy(xcb_connection_t* xcb, xcb_window_t window, int width, int height);
  bool Create(std::uint32_t format, std::uint8_t depth, Transfer transfer);
  void ShareMemory();
  void WaitUntilSharedPixelsAreRead();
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
  std::uint32_t segment_ = 0;
  std::uint32_t* shared_ = nullptr;  // the segment's pixels, the copy's size
  unsigned int read_check_ = 0;      // a request answered once the server has read them
  bool read_check_pending_ = false;
  std::vector<std::uint32_t> rows_;  // a rectangle's rows packed for a plain request
};

}  // namespace zumbra::app
