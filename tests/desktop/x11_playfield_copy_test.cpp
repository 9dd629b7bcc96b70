// The X server's copy of the playfield puts exactly the playfield's pixels on the window, each
// as a scale x scale block at the given origin, whether the server reads the game's pixels
// from shared memory or is sent the changed rectangles; a later change shows only where it
// is drawn; and a window whose pixels are not the playfield's is refused.
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "desktop/x11/x11_playfield_copy.h"
#include "desktop/x11/x11_shared_pixels.h"
#include "gfx/surface.h"
#include "private_desktop.h"

using zumbra::app::X11PlayfieldCopy;
using zumbra::app::X11SharedPixels;
using zumbra::gfx::Pixel;
using zumbra::gfx::Surface;

namespace {

// Odd sizes, so no row or column lines up with anything by chance.
constexpr int kWidth = 61;
constexpr int kHeight = 37;
const QPoint kOrigin(5, 3);

// Whether this machine gives out shared memory at all; a container may not.
bool SharedMemoryExists() {
  const int id = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
  if (id < 0) return false;
  shmctl(id, IPC_RMID, nullptr);
  return true;
}

Pixel Pattern(int x, int y, int seed) {
  return 0xFF000000u | ((x * 7 + seed) & 0xFF) << 16 | ((y * 13 + seed) & 0xFF) << 8 |
         (((x + y) * 3 + seed) & 0xFF);
}

void Paint(Surface& surface, const QRect& rect, int seed) {
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) surface.SetPixelAt(x, y, Pattern(x, y, seed));
  }
}

// A window of its own, out of the window manager's hands, with a black background.
class TestWindow {
 public:
  TestWindow(xcb_connection_t* xcb, int width, int height) : xcb_(xcb), width_(width), height_(height) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data;
    id_ = xcb_generate_id(xcb);
    const std::uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, id_, screen->root, 0, 0,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(xcb, id_);
    std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
  }
  ~TestWindow() {
    xcb_destroy_window(xcb_, id_);
    xcb_flush(xcb_);
  }
  xcb_window_t Id() const { return id_; }

  // The window's pixels, 0x00RRGGBB.
  std::vector<Pixel> Pixels() const {
    auto* image = xcb_get_image_reply(
        xcb_, xcb_get_image(xcb_, XCB_IMAGE_FORMAT_Z_PIXMAP, id_, 0, 0,
                            static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_),
                            ~0u),
        nullptr);
    std::vector<Pixel> pixels;
    if (image) {
      const auto* data = reinterpret_cast<const Pixel*>(xcb_get_image_data(image));
      pixels.assign(data, data + static_cast<std::size_t>(width_) * height_);
    }
    std::free(image);
    for (Pixel& p : pixels) p &= 0x00FFFFFFu;
    return pixels;
  }

 private:
  xcb_connection_t* xcb_;
  xcb_window_t id_ = 0;
  int width_, height_;
};

struct Case {
  const char* name;
  bool shared;
  int scale;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class X11PlayfieldCopyTest : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    desktop_ = new zumbra::app::testing::PrivateDesktop("640x480x24");
    if (desktop_->Ready()) xcb_ = xcb_connect(nullptr, nullptr);
  }
  static void TearDownTestSuite() {
    if (xcb_) xcb_disconnect(xcb_);
    xcb_ = nullptr;
    delete desktop_;
  }
  void SetUp() override {
    if (!xcb_) GTEST_SKIP() << "needs Xvfb and openbox";
  }

  // Where the window differs from surface drawn at scale from the origin, for the pixels
  // inside drawn; outside it the window must show before.
  static std::string Mismatch(const std::vector<Pixel>& window, int window_width,
                              const Surface& surface, const Surface& before, const QRect& drawn,
                              int scale) {
    for (int y = 0; y < kHeight * scale; ++y) {
      for (int x = 0; x < kWidth * scale; ++x) {
        const QPoint field(x / scale, y / scale);
        const Surface& expected = drawn.contains(field) ? surface : before;
        const Pixel want = expected.PixelAt(field.x(), field.y()) & 0x00FFFFFFu;
        const Pixel got = window[static_cast<std::size_t>(kOrigin.y() + y) * window_width +
                                 kOrigin.x() + x];
        if (got != want) {
          return "window pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      }
    }
    return "";
  }

  static zumbra::app::testing::PrivateDesktop* desktop_;
  static xcb_connection_t* xcb_;
};

zumbra::app::testing::PrivateDesktop* X11PlayfieldCopyTest::desktop_ = nullptr;
xcb_connection_t* X11PlayfieldCopyTest::xcb_ = nullptr;

TEST_P(X11PlayfieldCopyTest, ShowsThePlayfieldInBlocksAndLaterChangesWhereDrawn) {
  const Case c = GetParam();
  std::unique_ptr<X11SharedPixels> shared;
  if (c.shared) {
    if (!SharedMemoryExists()) GTEST_SKIP() << "this machine has no shared memory";
    shared = X11SharedPixels::Create(xcb_, kWidth, kHeight);
    ASSERT_TRUE(shared) << "Xvfb makes shared pixmaps";
  }
  Surface surface = shared ? Surface(kWidth, kHeight, shared->Pixels()) : Surface(kWidth, kHeight);
  const QRect whole(0, 0, kWidth, kHeight);
  Paint(surface, whole, 0);
  const int window_width = kWidth * c.scale + 2 * kOrigin.x();
  TestWindow window(xcb_, window_width, kHeight * c.scale + 2 * kOrigin.y());
  auto copy = X11PlayfieldCopy::ForWindow(xcb_, window.Id(), kWidth, kHeight, shared.get());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->ReadsSharedPixels(), c.shared);

  copy->Upload(surface, whole);
  copy->Draw(whole, c.scale, kOrigin);
  copy->Flush();
  const Surface first = surface;
  EXPECT_EQ(Mismatch(window.Pixels(), window_width, surface, first, whole, c.scale), "");

  // A change reaching the right and bottom edges, drawn alone.
  const QRect changed(40, 20, kWidth - 40, kHeight - 20);
  copy->WaitUntilShown();
  Paint(surface, whole, 101);
  copy->Upload(surface, changed);
  copy->Draw(changed, c.scale, kOrigin);
  copy->Flush();
  EXPECT_EQ(Mismatch(window.Pixels(), window_width, surface, first, changed, c.scale), "");
}

INSTANTIATE_TEST_SUITE_P(Transfers, X11PlayfieldCopyTest,
                         ::testing::Values(Case{"SentAt1x", false, 1}, Case{"SentAt3x", false, 3},
                                           Case{"SharedAt1x", true, 1},
                                           Case{"SharedAt2x", true, 2},
                                           Case{"SharedAt3x", true, 3},
                                           Case{"SharedAt5x", true, 5},
                                           Case{"SentAt6x", false, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(X11PlayfieldCopyDepthTest, RefusesAWindowOfSixteenBitPixels) {
  zumbra::app::testing::PrivateDesktop desktop("320x240x16");
  if (!desktop.Ready()) GTEST_SKIP() << "needs Xvfb and openbox";
  xcb_connection_t* xcb = xcb_connect(nullptr, nullptr);
  {
    TestWindow window(xcb, 100, 100);
    EXPECT_FALSE(X11PlayfieldCopy::ForWindow(xcb, window.Id(), kWidth, kHeight, nullptr));
  }
  xcb_disconnect(xcb);
}

}  // namespace
