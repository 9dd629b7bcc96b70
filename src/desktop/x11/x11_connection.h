#pragma once
// The application's own connection to the X server, the one Qt uses: requests sent on it are
// ordered with Qt's own, and the server sees one client.

#include <xcb/xcb.h>

namespace zumbra::app {

// nullptr unless the application runs on X11.
xcb_connection_t* ApplicationXcbConnection();

}  // namespace zumbra::app
