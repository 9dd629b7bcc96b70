/*
 * Places a window so that it and its coming frame are centred together. CentreOnScreen gets the
 * margins from ExpectedFrame, which sends a request over Qt's own xcb connection and then polls a
 * property of the window until the answer appears or the looks run out. Without an answer the
 * margins are zero, and the window is centred by its client area alone.
 */
#include "app/frame_centring.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace zumbra::app {
namespace {

// A window manager answers within a few milliseconds; one that never does costs this, once.
constexpr int kLooks = 40;
// Forty looks 5 ms apart block the calling thread for about 200 ms at worst, plus the round trips.
constexpr auto kLookInterval = std::chrono::milliseconds(5);

// Waits for the server. The 0 has it create a name it does not know, so XCB_ATOM_NONE here means
// that no reply came.
xcb_atom_t Atom(xcb_connection_t* xcb, const char* name) {
  auto* reply = xcb_intern_atom_reply(
      xcb, xcb_intern_atom(xcb, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
  std::free(reply);
  return atom;
}

xcb_window_t Root(xcb_connection_t* xcb) {
  return xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
}

// Whether the running window manager lists the request among what it supports.
bool AnswersFrameRequests(xcb_connection_t* xcb, xcb_atom_t request) {
  auto* reply = xcb_get_property_reply(
      xcb, xcb_get_property(xcb, 0, Root(xcb), Atom(xcb, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 1024),
      nullptr);
  bool found = false;
  if (reply) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The length is in bytes: 240 bytes are 60 atoms. A missing property has length 0, so nothing
    // is found.
    const int count = xcb_get_property_value_length(reply) / static_cast<int>(sizeof(xcb_atom_t));
    for (int i = 0; i < count && !found; ++i) found = atoms[i] == request;
  }
  std::free(reply);
  return found;
}

void AskForFrame(xcb_connection_t* xcb, xcb_window_t window, xcb_atom_t request) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = request;
  // The event goes to the root window while message.window names the window meant; the mask
  // delivers it to the window manager, which selects substructure redirection there.
  xcb_send_event(xcb, 0, Root(xcb),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(xcb);
}

// _NET_FRAME_EXTENTS: left, right, top, bottom.
bool ReadFrame(xcb_connection_t* xcb, xcb_window_t window, xcb_atom_t extents, QMargins& frame) {
  auto* reply = xcb_get_property_reply(
      xcb, xcb_get_property(xcb, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
  // Four 32-bit values make 16 bytes. A property not yet set has length 0; frame is then left as
  // it was and the caller looks again.
  const bool there = reply && xcb_get_property_value_length(reply) == 16;
  if (there) {
    const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    // QMargins takes left, top, right, bottom, hence the order 0, 2, 1, 3: the property 4, 4, 30,
    // 6 becomes QMargins(4, 30, 4, 6).
    frame = QMargins(static_cast<int>(sides[0]), static_cast<int>(sides[2]),
                     static_cast<int>(sides[1]), static_cast<int>(sides[3]));
  }
  std::free(reply);
  return there;
}

}  // namespace

QMargins ExpectedFrame(QWidget& window) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return {};
  xcb_connection_t* xcb = x11->connection();
  const xcb_atom_t request = Atom(xcb, "_NET_REQUEST_FRAME_EXTENTS");
  // Without this check, a window manager that does not know the request would cost the whole wait.
  if (request == XCB_ATOM_NONE || !AnswersFrameRequests(xcb, request)) return {};
  // winId() creates the native window if there is none yet, so CentreOnScreen must test
  // WA_WState_Created after this call, not before.
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t extents = Atom(xcb, "_NET_FRAME_EXTENTS");
  AskForFrame(xcb, id, request);
  QMargins frame;
  for (int look = 0; look < kLooks; ++look) {
    if (ReadFrame(xcb, id, extents, frame)) break;
    std::this_thread::sleep_for(kLookInterval);
  }
  // The window manager answers in device pixels; Qt places windows in its own.
  const qreal scale = window.devicePixelRatioF();
  return QMargins(qRound(frame.left() / scale), qRound(frame.top() / scale),
                  qRound(frame.right() / scale), qRound(frame.bottom() / scale));
}

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  const QMargins frame = ExpectedFrame(window);
  // A free area of 1920x1050 at (0, 0), an 800x600 window and margins 4, 30, 4, 6 give 808x636
  // framed, so the frame goes to (556, 207) and the client area to (560, 237).
  const QSize framed = window.size().grownBy(frame);
  const QPoint frame_at(room.x() + (room.width() - framed.width()) / 2,
                        room.y() + (room.height() - framed.height()) / 2);
  // Qt places a window it has already made on the server by its client area, one it has not
  // made yet by its frame.
  const bool made = window.testAttribute(Qt::WA_WState_Created);
  window.move(made ? frame_at + QPoint(frame.left(), frame.top()) : frame_at);
}

}  // namespace zumbra::app
