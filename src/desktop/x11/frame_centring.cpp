#include "desktop/x11/frame_centring.h"

#include <xcb/xcb.h>
#include <QScreen>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "desktop/x11/x11_connection.h"

namespace zumbra::app {
namespace {

// The answer is looked for every millisecond, so it is taken as soon as it comes (openbox takes
// a few); a window manager that never answers costs this, each time a window is centred.
constexpr auto kPatience = std::chrono::milliseconds(200);
constexpr auto kLookInterval = std::chrono::milliseconds(1);

struct FrameAtoms {
  xcb_atom_t request = XCB_ATOM_NONE;    // _NET_REQUEST_FRAME_EXTENTS
  xcb_atom_t supported = XCB_ATOM_NONE;  // _NET_SUPPORTED
  xcb_atom_t extents = XCB_ATOM_NONE;    // _NET_FRAME_EXTENTS
};

xcb_intern_atom_cookie_t AskForAtom(xcb_connection_t* xcb, const char* name) {
  return xcb_intern_atom(xcb, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
}

xcb_atom_t AtomOf(xcb_connection_t* xcb, xcb_intern_atom_cookie_t cookie) {
  auto* reply = xcb_intern_atom_reply(xcb, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// All three asked for at once: one round trip to the server instead of three.
FrameAtoms LookUpFrameAtoms(xcb_connection_t* xcb) {
  const auto request = AskForAtom(xcb, "_NET_REQUEST_FRAME_EXTENTS");
  const auto supported = AskForAtom(xcb, "_NET_SUPPORTED");
  const auto extents = AskForAtom(xcb, "_NET_FRAME_EXTENTS");
  return {AtomOf(xcb, request), AtomOf(xcb, supported), AtomOf(xcb, extents)};
}

xcb_window_t Root(xcb_connection_t* xcb) {
  return xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
}

// Whether the running window manager lists the request among what it supports.
bool AnswersFrameRequests(xcb_connection_t* xcb, const FrameAtoms& atoms) {
  if (atoms.request == XCB_ATOM_NONE || atoms.extents == XCB_ATOM_NONE) return false;
  auto* reply = xcb_get_property_reply(
      xcb, xcb_get_property(xcb, 0, Root(xcb), atoms.supported, XCB_ATOM_ATOM, 0, 1024), nullptr);
  bool found = false;
  if (reply) {
    const auto* listed = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / static_cast<int>(sizeof(xcb_atom_t));
    for (int i = 0; i < count && !found; ++i) found = listed[i] == atoms.request;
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
  xcb_send_event(xcb, 0, Root(xcb),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(xcb);
}

// _NET_FRAME_EXTENTS: left, right, top, bottom.
bool ReadFrame(xcb_connection_t* xcb, xcb_window_t window, xcb_atom_t extents, QMargins& frame) {
  auto* reply = xcb_get_property_reply(
      xcb, xcb_get_property(xcb, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
  const bool there = reply && xcb_get_property_value_length(reply) == 16;
  if (there) {
    const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    frame = QMargins(static_cast<int>(sides[0]), static_cast<int>(sides[2]),
                     static_cast<int>(sides[1]), static_cast<int>(sides[3]));
  }
  std::free(reply);
  return there;
}

struct FrameQuestion {
  xcb_connection_t* xcb = nullptr;
  xcb_window_t window = XCB_WINDOW_NONE;
  FrameAtoms atoms;
};

// Nothing when no window manager would answer.
std::optional<FrameQuestion> AskWindowManager(QWidget& window) {
  xcb_connection_t* xcb = ApplicationXcbConnection();
  if (!xcb) return std::nullopt;
  const FrameAtoms atoms = LookUpFrameAtoms(xcb);
  if (!AnswersFrameRequests(xcb, atoms)) return std::nullopt;
  const auto id = static_cast<xcb_window_t>(window.winId());
  AskForFrame(xcb, id, atoms.request);
  return FrameQuestion{xcb, id, atoms};
}

constexpr const char* kCentredProperty = "zumbraCentredOnScreen";

}  // namespace

void AskForExpectedFrame(QWidget& window) {
  AskWindowManager(window);
}

QMargins ExpectedFrame(QWidget& window) {
  // Asked again: an answer to an earlier question is there at once.
  const std::optional<FrameQuestion> question = AskWindowManager(window);
  if (!question) return {};
  QMargins frame;
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (!ReadFrame(question->xcb, question->window, question->atoms.extents, frame) &&
         std::chrono::steady_clock::now() < give_up) {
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
  const QSize framed = window.size().grownBy(frame);
  const QPoint frame_at(room.x() + (room.width() - framed.width()) / 2,
                        room.y() + (room.height() - framed.height()) / 2);
  // Qt places a window it has already made on the server by its client area, one it has not
  // made yet by its frame.
  const bool made = window.testAttribute(Qt::WA_WState_Created);
  window.move(made ? frame_at + QPoint(frame.left(), frame.top()) : frame_at);
}

void CentreOnScreenOnce(QWidget& window) {
  if (window.property(kCentredProperty).toBool()) return;
  window.setProperty(kCentredProperty, true);
  CentreOnScreen(window);
}

}  // namespace zumbra::app
