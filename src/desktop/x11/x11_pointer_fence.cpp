/*
 * Keeps the X11 pointer within a rectangle by turning its four sides into one-way server barriers
 * on the root window. The factory checks for a connection and barrier support first, so a fence
 * that exists can send its requests unconditionally. Raising drops the previous barriers, creates
 * new ones and then fetches a pointer already outside; lowering deletes them by the ids kept from
 * raising.
 */
#include "desktop/x11/x11_pointer_fence.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <QDebug>

#include <algorithm>
#include <cstdlib>

#include "desktop/x11/x11_connection.h"

namespace zumbra::app {

struct X11PointerFence::Connection {
  // Borrowed from the application: the fence sends on it but doesn't disconnect it.
  xcb_connection_t* xcb = nullptr;
  xcb_window_t root = 0;
};

namespace {

struct Edge {
  int x1, y1, x2, y2;
  std::uint32_t allowed;  // the direction that crosses it inwards
};

// A vertical barrier at x stops a leftward pointer at x and a rightward one at x - 1, so the
// right and bottom barriers lie one past the last pixel inside.
std::array<Edge, 4> EdgesOf(const QRect& r) {
  // QRect::right() is x + width - 1, so the sums are needed here: x 100 and width 200 put the
  // barriers at 100 and 300, with 299 the last column inside.
  const int left = r.x(), top = r.y(), right = r.x() + r.width(), bottom = r.y() + r.height();
  return {{{left, top, left, bottom, XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_X},
           {right, top, right, bottom, XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_X},
           {left, top, right, top, XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_Y},
           {left, bottom, right, bottom, XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_Y}}};
}

std::uint16_t ScreenCoordinate(int value) {
  // Clamped before narrowing, since -5 would otherwise wrap to 65531; it becomes 0 instead.
  return static_cast<std::uint16_t>(std::clamp(value, 0, 0x7fff));
}

bool HasPointerBarriers(xcb_connection_t* xcb) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(xcb, &xcb_xfixes_id);
  if (!extension || !extension->present) return false;
  // Barriers arrived in XFixes 5, and the server must be told the client's version before other
  // XFixes requests. A failed query gives a null reply, which counts as no barriers.
  auto* reply = xcb_xfixes_query_version_reply(xcb, xcb_xfixes_query_version(xcb, 5, 0), nullptr);
  const bool barriers = reply && reply->major_version >= 5;
  std::free(reply);
  return barriers;
}

}  // namespace

// QRect's right and bottom are the last pixels inside, so with right 299 an x of 350 becomes 299.
// The rectangle must not be empty, as std::clamp needs ordered bounds.
QPoint NearestPointInside(const QRect& rect, QPoint point) {
  return {std::clamp(point.x(), rect.left(), rect.right()),
          std::clamp(point.y(), rect.top(), rect.bottom())};
}

std::unique_ptr<X11PointerFence> X11PointerFence::ForThisApplication() {
  xcb_connection_t* xcb = ApplicationXcbConnection();
  if (!xcb) return nullptr;
  auto connection = std::make_unique<Connection>();
  connection->xcb = xcb;
  if (!HasPointerBarriers(connection->xcb)) {
    qWarning("zumbra: the X server has no pointer barriers; the cursor stays free");
    return nullptr;
  }
  connection->root = xcb_setup_roots_iterator(xcb_get_setup(connection->xcb)).data->root;
  return std::unique_ptr<X11PointerFence>(new X11PointerFence(std::move(connection)));
}

X11PointerFence::X11PointerFence(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

X11PointerFence::~X11PointerFence() {
  Lower();
}

void X11PointerFence::Raise(const QRect& rect) {
  // Must come before the loop overwrites the ids, or the old barriers could no longer be deleted.
  Lower();
  rect_ = rect;
  xcb_connection_t* xcb = connection_->xcb;
  const std::array<Edge, 4> edges = EdgesOf(rect);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Edge& e = edges[i];
    barriers_[i] = xcb_generate_id(xcb);
    xcb_xfixes_create_pointer_barrier(xcb, barriers_[i], connection_->root, ScreenCoordinate(e.x1),
                                      ScreenCoordinate(e.y1), ScreenCoordinate(e.x2),
                                      ScreenCoordinate(e.y2), e.allowed, 0, nullptr);
  }
  // Set before the call below, which otherwise returns at once. Waiting for its pointer reply also
  // flushes the barrier requests.
  raised_ = true;
  PullBackIfOutside();
}

void X11PointerFence::Lower() {
  if (!raised_) return;
  raised_ = false;
  for (std::uint32_t& barrier : barriers_) {
    xcb_xfixes_delete_pointer_barrier(connection_->xcb, barrier);
    barrier = 0;
  }
  // No reply is awaited here, so without a flush the deletions could linger in the output buffer.
  xcb_flush(connection_->xcb);
}

void X11PointerFence::PullBackIfOutside() {
  if (!raised_) return;
  xcb_connection_t* xcb = connection_->xcb;
  auto* reply = xcb_query_pointer_reply(xcb, xcb_query_pointer(xcb, connection_->root), nullptr);
  if (!reply) return;
  const QPoint at(reply->root_x, reply->root_y);
  std::free(reply);
  if (rect_.contains(at)) return;
  const QPoint back = NearestPointInside(rect_, at);
  // With no source window the move is unconditional, and the root as destination makes the
  // coordinates absolute.
  xcb_warp_pointer(xcb, XCB_NONE, connection_->root, 0, 0, 0, 0,
                   static_cast<std::int16_t>(back.x()), static_cast<std::int16_t>(back.y()));
  xcb_flush(xcb);
}

}  // namespace zumbra::app
