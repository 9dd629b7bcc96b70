#include "desktop/x11/x11_focus.h"

#include <xcb/xcb.h>
#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <set>

#include "desktop/x11/x11_connection.h"

namespace zumbra::app {
namespace {

// The X windows of the program's own windows that exist on the server.
std::set<xcb_window_t> OwnWindows() {
  std::set<xcb_window_t> own;
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->testAttribute(Qt::WA_WState_Created) && widget->internalWinId() != 0) {
      own.insert(static_cast<xcb_window_t>(widget->internalWinId()));
    }
  }
  return own;
}

xcb_window_t ParentOf(xcb_connection_t* xcb, xcb_window_t window) {
  auto* tree = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, window), nullptr);
  const xcb_window_t parent = tree ? tree->parent : XCB_NONE;
  std::free(tree);
  return parent;
}

}  // namespace

std::optional<bool> X11FocusInAnotherProgram() {
  xcb_connection_t* xcb = ApplicationXcbConnection();
  if (xcb == nullptr) return std::nullopt;
  auto* reply = xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr);
  xcb_window_t window = reply ? reply->focus : XCB_NONE;
  std::free(reply);
  if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT) return false;
  // The focus may be on a window inside one of ours; the root ends the walk.
  const std::set<xcb_window_t> own = OwnWindows();
  for (int depth = 0; window != XCB_NONE && depth < 32; ++depth) {
    if (own.count(window) != 0) return false;
    window = ParentOf(xcb, window);
  }
  return true;
}

}  // namespace zumbra::app
