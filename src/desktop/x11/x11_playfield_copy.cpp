/*
 * Keeps the playfield's pixels in a pixmap on the X server and has the Render extension paint them
 * enlarged into a window. ForWindow checks the server and the window's pixel format, then Create
 * makes the pixmap and two pictures, the source over the pixmap and the target over the window.
 * Upload sends changed rectangles, Draw composites them and Flush pushes the queued requests out.
 * When the pixmap lies over shared memory, Upload has nothing to send, and WaitUntilShown tells
 * when the server has answered the question Flush sent after the drawing.
 */
#include "desktop/x11/x11_playfield_copy.h"

#include <xcb/render.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "desktop/x11/x11_shared_pixels.h"
#include "gfx/surface.h"

namespace zumbra::app {
namespace {

// An array, not a pointer, so that sizeof less one gives the name's length, 7.
constexpr char kNearest[] = "nearest";

bool HasScaledPictures(xcb_connection_t* xcb) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(xcb, &xcb_render_id);
  // Looked at before any Render request goes out: xcb shuts the whole connection down when asked
  // to send a request of an extension the server lacks.
  if (!extension || !extension->present) return false;
  auto* reply = xcb_render_query_version_reply(xcb, xcb_render_query_version(xcb, 0, 11), nullptr);
  // Picture transforms and filters came with Render 0.6; a major version above 0 passes whatever
  // its minor number.
  const bool scaled = reply && (reply->major_version > 0 || reply->minor_version >= 6);
  std::free(reply);
  return scaled;
}

xcb_render_pictformat_t FormatOfVisual(const xcb_render_query_pict_formats_reply_t* formats,
                                       xcb_visualid_t visual) {
  for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats); screen.rem;
       xcb_render_pictscreen_next(&screen)) {
    for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem;
         xcb_render_pictdepth_next(&depth)) {
      for (auto v = xcb_render_pictdepth_visuals_iterator(depth.data); v.rem;
           xcb_render_pictvisual_next(&v)) {
        if (v.data->visual == visual) return v.data->format;
      }
    }
  }
  // No format has the id 0, so HoldsPlayfieldPixels turns this answer down as well.
  return 0;
}

// Whether a format stores pixels as the playfield does, 0x..RRGGBB.
bool HoldsPlayfieldPixels(const xcb_render_query_pict_formats_reply_t* formats,
                          xcb_render_pictformat_t id) {
  for (auto f = xcb_render_query_pict_formats_formats_iterator(formats); f.rem;
       xcb_render_pictforminfo_next(&f)) {
    if (f.data->id != id) continue;
    const xcb_render_directformat_t& d = f.data->direct;
    return f.data->type == XCB_RENDER_PICT_TYPE_DIRECT && d.red_shift == 16 &&
           d.red_mask == 0xff && d.green_shift == 8 && d.green_mask == 0xff &&
           d.blue_shift == 0 && d.blue_mask == 0xff &&
           (f.data->depth == 24 || (f.data->depth == 32 && d.alpha_shift == 24));
  }
  return false;
}

// A depth of 24 says nothing about storage: a server may pack such pixels in 3 bytes or pad them
// to 4. Upload sends 4 bytes a pixel, so only the padded layout will do.
bool ThirtyTwoBitsPerPixel(xcb_connection_t* xcb, std::uint8_t depth) {
  for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(xcb)); f.rem; xcb_format_next(&f)) {
    if (f.data->depth == depth) return f.data->bits_per_pixel == 32;
  }
  return false;
}

// The window's picture format where its pixels are the playfield's, or 0.
xcb_render_pictformat_t PlayfieldFormatOf(xcb_connection_t* xcb, xcb_window_t window,
                                          std::uint8_t& depth) {
  auto* formats =
      xcb_render_query_pict_formats_reply(xcb, xcb_render_query_pict_formats(xcb), nullptr);
  auto* attributes =
      xcb_get_window_attributes_reply(xcb, xcb_get_window_attributes(xcb, window), nullptr);
  auto* geometry = xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, window), nullptr);
  xcb_render_pictformat_t format = 0;
  if (formats && attributes && geometry) {
    // Set even when the format is then turned down; the caller uses depth only with a format other
    // than 0.
    depth = geometry->depth;
    format = FormatOfVisual(formats, attributes->visual);
    if (!HoldsPlayfieldPixels(formats, format) || !ThirtyTwoBitsPerPixel(xcb, depth)) format = 0;
  }
  std::free(formats);
  std::free(attributes);
  std::free(geometry);
  return format;
}

}  // namespace

std::unique_ptr<X11PlayfieldCopy> X11PlayfieldCopy::ForWindow(xcb_connection_t* xcb,
                                                              xcb_window_t window, int width,
                                                              int height,
                                                              const X11SharedPixels* shared) {
  // The extension check comes first because PlayfieldFormatOf already sends Render requests.
  if (!HasScaledPictures(xcb) || width <= 0 || height <= 0) return nullptr;
  std::uint8_t depth = 0;
  const xcb_render_pictformat_t format = PlayfieldFormatOf(xcb, window, depth);
  if (!format) return nullptr;
  std::unique_ptr<X11PlayfieldCopy> copy(new X11PlayfieldCopy(xcb, window, width, height));
  // On failure the destructor frees the pixmap and the source picture that Create had already
  // made.
  if (!copy->Create(format, depth, shared)) return nullptr;
  return copy;
}

X11PlayfieldCopy::X11PlayfieldCopy(xcb_connection_t* xcb, xcb_window_t window, int width,
                                   int height)
    : xcb_(xcb), window_(window), width_(width), height_(height) {}

bool X11PlayfieldCopy::Create(std::uint32_t format, std::uint8_t depth,
                              const X11SharedPixels* shared) {
  // Stored first, since MakePixmap creates the pixmap with depth_.
  depth_ = depth;
  MakePixmap(shared);
  source_ = xcb_generate_id(xcb_);
  xcb_render_create_picture(xcb_, source_, pixmap_, format, 0, nullptr);
  // Nearest keeps enlarged pixels as sharp-edged blocks; a smoothing filter would blend
  // neighbours.
  xcb_render_set_picture_filter(xcb_, source_, sizeof kNearest - 1, kNearest, 0, nullptr);
  target_ = xcb_generate_id(xcb_);
  // Checked: the window may have gone since it was looked at.
  xcb_generic_error_t* error = xcb_request_check(
      xcb_, xcb_render_create_picture_checked(xcb_, target_, window_, format, 0, nullptr));
  if (error) {
    std::free(error);
    // Zero tells the destructor that there is no target picture to free.
    target_ = 0;
    return false;
  }
  return true;
}

// Over the shared pixels where the server makes such a pixmap of the window's depth.
void X11PlayfieldCopy::MakePixmap(const X11SharedPixels* shared) {
  pixmap_ = xcb_generate_id(xcb_);
  const auto width = static_cast<std::uint16_t>(width_);
  const auto height = static_cast<std::uint16_t>(height_);
  // The server works out the row length from the pixmap's width, so shared pixels of another size
  // would come out skewed or run past the segment.
  if (shared && shared->Width() == width_ && shared->Height() == height_) {
    xcb_generic_error_t* error = xcb_request_check(
        xcb_, xcb_shm_create_pixmap_checked(xcb_, pixmap_, window_, width, height, depth_,
                                            shared->Segment(), 0));
    if (!error) {
      // From here a non-null shared_ marks this mode: Upload returns early, Flush asks its
      // question, and gc_ and rows_ stay unused.
      shared_ = shared->Pixels().data();
      return;
    }
    std::free(error);
  }
  // A refused shared pixmap leaves its id unused, so the same id serves here.
  xcb_create_pixmap(xcb_, depth_, pixmap_, window_, width, height);
  gc_ = xcb_generate_id(xcb_);
  xcb_create_gc(xcb_, gc_, pixmap_, 0, nullptr);
  // Packing a rectangle's rows never allocates during a game.
  rows_.resize(static_cast<std::size_t>(width_) * height_);
}

X11PlayfieldCopy::~X11PlayfieldCopy() {
  // The server may still be reading the shared pixels for the last drawing.
  WaitUntilShown();
  // A window that is gone has taken its picture with it: freeing it again is an error to drop.
  if (target_) xcb_discard_reply(xcb_, xcb_render_free_picture_checked(xcb_, target_).sequence);
  xcb_render_free_picture(xcb_, source_);
  if (gc_) xcb_free_gc(xcb_, gc_);
  xcb_free_pixmap(xcb_, pixmap_);
  xcb_flush(xcb_);
}

void X11PlayfieldCopy::Upload(const gfx::Surface& surface, const QRect& rect) {
  // A pixmap over the shared pixels shows them as they are.
  if (shared_) return;
  const QRect r = rect & QRect(0, 0, width_, height_);
  // A surface of another size is ignored, because the clipping above holds only for width_ by
  // height_.
  if (r.isEmpty() || surface.Width() != width_ || surface.Height() != height_) return;
  const std::size_t row_bytes = static_cast<std::size_t>(r.width()) * 4;
  // The request's own fields take 24 bytes of the largest request the server takes.
  const std::size_t room = std::size_t{xcb_get_maximum_request_length(xcb_)} * 4 - 24;
  // The server counts request length in units of 4 bytes. With a limit of 65535 units, room is
  // 262116 bytes; a rectangle 640 pixels wide has rows of 2560 bytes, so 102 rows go in each
  // request.
  const int rows_per_request = static_cast<int>(std::max<std::size_t>(1, room / row_bytes));
  for (int top = r.top(); top <= r.bottom(); top += rows_per_request) {
    // QRect's bottom is the last row inside the rectangle, hence the 1 added.
    const int rows = std::min(rows_per_request, r.bottom() + 1 - top);
    for (int row = 0; row < rows; ++row) {
      // Rows are packed at the rectangle's width, not the surface's, as the image request expects.
      // The buffer can be refilled for the next request because xcb has copied or written the data
      // when the call returns.
      std::memcpy(rows_.data() + static_cast<std::size_t>(row) * r.width(),
                  surface.Row(top + row) + r.left(), row_bytes);
    }
    xcb_put_image(xcb_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc_,
                  static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(rows),
                  static_cast<std::int16_t>(r.left()), static_cast<std::int16_t>(top), 0, depth_,
                  static_cast<std::uint32_t>(rows * row_bytes),
                  reinterpret_cast<const std::uint8_t*>(rows_.data()));
  }
}

// Takes rect in playfield pixels and origin in window pixels. With scale 2 and origin (5, 5), a
// rectangle at (10, 20) of 30 by 40 is read from (20, 40) and lands at (25, 45), 60 by 80.
void X11PlayfieldCopy::Draw(const QRect& rect, int scale, QPoint origin) {
  const QRect r = rect & QRect(0, 0, width_, height_);
  if (r.isEmpty()) return;
  // Must precede the composite, which uses the transform the source picture has at that moment.
  SetScale(scale);
  // The source position is taken before the transform, in the window's pixels.
  xcb_render_composite(xcb_, XCB_RENDER_PICT_OP_SRC, source_, XCB_NONE, target_,
                       static_cast<std::int16_t>(r.x() * scale),
                       static_cast<std::int16_t>(r.y() * scale), 0, 0,
                       static_cast<std::int16_t>(origin.x() + r.x() * scale),
                       static_cast<std::int16_t>(origin.y() + r.y() * scale),
                       static_cast<std::uint16_t>(r.width() * scale),
                       static_cast<std::uint16_t>(r.height() * scale));
}

// The server answers in order: once the question sent after the drawing is answered, the
// drawing is done. Waiting for it at once would cost a wake-up every tick for an answer that
// the next tick, 100 ms later, finds waiting.
void X11PlayfieldCopy::Flush() {
  if (shared_ && !shown_check_pending_) {
    // The focus itself is of no interest; this is a small request that has a reply. Only its
    // sequence number is kept, enough to collect the reply later.
    shown_check_ = xcb_get_input_focus(xcb_).sequence;
    shown_check_pending_ = true;
  }
  xcb_flush(xcb_);
}

void X11PlayfieldCopy::WaitUntilShown() {
  // Without a question outstanding there is nothing to wait for, so calling this again returns at
  // once.
  if (!shown_check_pending_) return;
  shown_check_pending_ = false;
  // Blocks until the reply is in; a broken connection gives null, which free accepts.
  std::free(xcb_get_input_focus_reply(xcb_, xcb_get_input_focus_cookie_t{shown_check_}, nullptr));
}

// Each window pixel takes the copy's pixel under its centre.
void X11PlayfieldCopy::SetScale(int scale) {
  // The transform stays with the source picture on the server, so only a change of scale is sent.
  if (scale == scale_) return;
  scale_ = scale;
  const auto one = static_cast<xcb_render_fixed_t>(1 << 16);
  // Render maps window pixels back to the copy, so the step is 1/scale, in 16.16 fixed point and
  // rounded. Scale 3 gives 21845, about 0.33333: window pixel 4, with its centre at 4.5, falls at
  // 1.49998 and takes the copy's pixel 1. The scale must be at least 1, as it divides here.
  const auto step = static_cast<xcb_render_fixed_t>(((1 << 16) + scale / 2) / scale);
  const xcb_render_transform_t transform = {step, 0, 0, 0, step, 0, 0, 0, one};
  xcb_render_set_picture_transform(xcb_, source_, transform);
}

}  // namespace zumbra::app
