#include "desktop/x11/x11_shared_pixels.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <cstdlib>

#include "desktop/x11/x11_connection.h"

namespace zumbra::app {
namespace {

bool MakesSharedPixmaps(xcb_connection_t* xcb) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(xcb, &xcb_shm_id);
  if (!extension || !extension->present) return false;
  auto* reply = xcb_shm_query_version_reply(xcb, xcb_shm_query_version(xcb), nullptr);
  const bool shared = reply && reply->shared_pixmaps &&
                      reply->pixmap_format == XCB_IMAGE_FORMAT_Z_PIXMAP;
  std::free(reply);
  return shared;
}

}  // namespace

// Attached writable, as the server makes pixmaps only over such segments. The segment is
// marked for removal as soon as the server holds it, so it lives only while
// both do and nothing is left behind however the program ends. A server on another machine
// cannot attach it, and the playfield then keeps pixels of its own.
std::unique_ptr<X11SharedPixels> X11SharedPixels::Create(xcb_connection_t* xcb, int width,
                                                         int height) {
  if (width <= 0 || height <= 0 || !MakesSharedPixmaps(xcb)) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(width) * height * sizeof(gfx::Pixel);
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return nullptr;
  void* address = shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return nullptr;
  }
  const std::uint32_t segment = xcb_generate_id(xcb);
  xcb_generic_error_t* error =
      xcb_request_check(xcb, xcb_shm_attach_checked(xcb, segment, static_cast<std::uint32_t>(id), 0));
  shmctl(id, IPC_RMID, nullptr);
  if (error) {
    std::free(error);
    shmdt(address);
    return nullptr;
  }
  return std::unique_ptr<X11SharedPixels>(new X11SharedPixels(
      xcb, segment, static_cast<gfx::Pixel*>(address), width, height));
}

std::unique_ptr<X11SharedPixels> X11SharedPixels::ForThisApplication(int width, int height) {
  xcb_connection_t* xcb = ApplicationXcbConnection();
  return xcb ? Create(xcb, width, height) : nullptr;
}

X11SharedPixels::X11SharedPixels(xcb_connection_t* xcb, std::uint32_t segment,
                                 gfx::Pixel* pixels, int width, int height)
    : xcb_(xcb), segment_(segment), pixels_(pixels), width_(width), height_(height) {}

X11SharedPixels::~X11SharedPixels() {
  xcb_shm_detach(xcb_, segment_);
  xcb_flush(xcb_);
  shmdt(pixels_);
}

gfx::Surface PlayfieldSurface(const X11SharedPixels* shared, int width, int height) {
  if (shared && shared->Width() == width && shared->Height() == height) {
    return gfx::Surface(width, height, shared->Pixels());
  }
  return gfx::Surface(width, height);
}

}  // namespace zumbra::app
