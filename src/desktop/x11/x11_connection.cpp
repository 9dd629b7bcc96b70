/*
 * Asks Qt's native interface for its xcb connection; without an application object the answer is
 * null.
 */
#include "desktop/x11/x11_connection.h"

#include <QGuiApplication>

namespace zumbra::app {

xcb_connection_t* ApplicationXcbConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

}  // namespace zumbra::app
