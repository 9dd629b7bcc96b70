#include "app/x11_pointer_grab.h"

#include <xcb/xcb.h>
#include <QDebug>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>

namespace zumbra::app {

struct X11PointerGrab::Connection {
  xcb_connection_t* xcb = nullptr;
  xcb_window_t root = 0;
};

namespace {

// owner_events: our own windows (menus, dialogs, message boxes) still get their pointer events
// as usual. Motion anywhere else is reported to the confine window, so a pointer that got out
// is noticed.
xcb_grab_pointer_cookie_t RequestGrab(xcb_connection_t* xcb, xcb_window_t confine_window) {
  return xcb_grab_pointer(xcb, 1, confine_window, XCB_EVENT_MASK_POINTER_MOTION,
                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, confine_window, XCB_NONE,
                          XCB_CURRENT_TIME);
}

}  // namespace

std::unique_ptr<X11PointerGrab> X11PointerGrab::ForThisApplication() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return nullptr;
  auto connection = std::make_unique<Connection>();
  connection->xcb = x11->connection();
  const xcb_setup_t* setup = xcb_get_setup(connection->xcb);
  connection->root = xcb_setup_roots_iterator(setup).data->root;
  return std::unique_ptr<X11PointerGrab>(new X11PointerGrab(std::move(connection)));
}

X11PointerGrab::X11PointerGrab(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {
  qGuiApp->installNativeEventFilter(this);
}

X11PointerGrab::~X11PointerGrab() {
  if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
  Ungrab();
  if (confine_window_ != 0) {
    xcb_destroy_window(connection_->xcb, confine_window_);
    xcb_flush(connection_->xcb);
  }
}

void X11PointerGrab::PlaceConfineWindow(const QRect& rect) {
  xcb_connection_t* xcb = connection_->xcb;
  if (confine_window_ == 0) {
    confine_window_ = xcb_generate_id(xcb);
    // Override-redirect keeps the window manager from framing or moving it.
    const std::uint32_t values[] = {1};
    xcb_create_window(xcb, 0, confine_window_, connection_->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      values);
  }
  // Lowest in the stack: it lies under our own window and never takes a click from it.
  const std::uint32_t geometry[] = {
      static_cast<std::uint32_t>(rect.x()), static_cast<std::uint32_t>(rect.y()),
      static_cast<std::uint32_t>(std::max(1, rect.width())),
      static_cast<std::uint32_t>(std::max(1, rect.height())), XCB_STACK_MODE_BELOW};
  xcb_configure_window(xcb, confine_window_,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                       geometry);
  // confine_to must be viewable when the grab is made.
  xcb_map_window(xcb, confine_window_);
}

bool X11PointerGrab::Grab(const QRect& rect) {
  rect_ = rect;
  PlaceConfineWindow(rect);
  return Regrab();
}

bool X11PointerGrab::Regrab() {
  if (confine_window_ == 0) return false;
  xcb_connection_t* xcb = connection_->xcb;
  xcb_grab_pointer_reply_t* reply =
      xcb_grab_pointer_reply(xcb, RequestGrab(xcb, confine_window_), nullptr);
  const bool granted = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
  held_ = granted;
  if (!granted) {
    qWarning("zumbra: the X server refused to hold the pointer (status %d)",
             reply ? reply->status : -1);
  }
  std::free(reply);
  return granted;
}

void X11PointerGrab::Ungrab() {
  held_ = false;
  if (confine_window_ == 0) return;
  xcb_ungrab_pointer(connection_->xcb, XCB_CURRENT_TIME);
  xcb_unmap_window(connection_->xcb, confine_window_);
  xcb_flush(connection_->xcb);
}

bool X11PointerGrab::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
  if (!held_ || event_type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_MOTION_NOTIFY) return false;
  const auto* motion = static_cast<const xcb_motion_notify_event_t*>(message);
  if (motion->event != confine_window_) return false;
  // Over the window manager's frame the pointer is still inside; only outside is it loose.
  if (!rect_.contains(motion->root_x, motion->root_y)) HoldAgainAtOnce();
  // The window is ours alone: Qt has nothing to deliver this motion to.
  return true;
}

void X11PointerGrab::HoldAgainAtOnce() {
  // Sent for each motion seen outside, so no round trip: a refusal would change nothing.
  xcb_discard_reply(connection_->xcb, RequestGrab(connection_->xcb, confine_window_).sequence);
  xcb_flush(connection_->xcb);
}

}  // namespace zumbra::app
