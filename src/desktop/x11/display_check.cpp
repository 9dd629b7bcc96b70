#include "desktop/x11/display_check.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

namespace zumbra::app {
namespace {

constexpr const char* kHowToRun =
    "run the game inside a desktop session, or set DISPLAY to a running X server (for example "
    "DISPLAY=:0 zumbra)";

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The platform names of a list such as "wayland;xcb", options after ':' dropped.
std::vector<std::string> PlatformNames(const std::string& platform) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= platform.size()) {
    const std::size_t end = std::min(platform.find(';', start), platform.size());
    const std::string entry = platform.substr(start, end - start);
    names.push_back(entry.substr(0, entry.find(':')));
    start = end + 1;
  }
  return names;
}

// The connection that found the display open, kept until the toolkit has its own: an X server
// that just lost its last client resets and refuses the next one for a moment, so closing
// this one first could cost the toolkit its connection.
xcb_connection_t*& ProbeConnection() {
  static xcb_connection_t* connection = nullptr;
  return connection;
}

// The display's default screen, as DISPLAY names it.
int& ProbeScreen() {
  static int screen = 0;
  return screen;
}

bool XDisplayOpens(const std::string& display) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), &ProbeScreen());
  const bool opened = xcb_connection_has_error(connection) == 0;
  if (!opened) {
    xcb_disconnect(connection);
    return false;
  }
  ReleaseDisplayProbe();
  ProbeConnection() = connection;
  return true;
}

// A Wayland display is a socket, absolute or in the runtime folder.
bool WaylandDisplayOpens(const DisplayEnvironment& env) {
  const bool absolute = env.wayland_display.front() == '/';
  if (!absolute && env.runtime_dir.empty()) return false;
  const std::string path =
      absolute ? env.wayland_display : env.runtime_dir + "/" + env.wayland_display;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool opened =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return opened;
}

}  // namespace

DisplayEnvironment DisplayEnvironmentOfProcess() {
  return {Variable("QT_QPA_PLATFORM"), Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"),
          Variable("XDG_RUNTIME_DIR")};
}

namespace {

// No display of the kinds the platform wants is named at all.
std::string NothingSetProblem(bool wants_x, bool wants_wayland) {
  if (wants_x && wants_wayland) {
    return "no display to open, neither DISPLAY nor WAYLAND_DISPLAY is set; ";
  }
  if (wants_wayland) return "QT_QPA_PLATFORM asks for Wayland, but WAYLAND_DISPLAY is not set; ";
  return "QT_QPA_PLATFORM asks for X11 (xcb), but DISPLAY is not set; ";
}

}  // namespace

std::optional<std::string> DisplayProblem(const DisplayEnvironment& env) {
  bool wants_x = false;
  bool wants_wayland = false;
  for (const std::string& name : PlatformNames(env.platform)) {
    if (name.empty() || name == "xcb") wants_x = true;
    if (name.empty() || name.starts_with("wayland")) wants_wayland = true;
    // A platform of another kind (offscreen, a VNC server, a frame buffer) is the toolkit's.
    if (!name.empty() && name != "xcb" && !name.starts_with("wayland")) return std::nullopt;
  }
  const bool try_x = wants_x && !env.x_display.empty();
  const bool try_wayland = wants_wayland && !env.wayland_display.empty();
  if (try_x && XDisplayOpens(env.x_display)) return std::nullopt;
  if (try_wayland && WaylandDisplayOpens(env)) return std::nullopt;

  std::string failed;
  if (try_x) failed = "the X display \"" + env.x_display + "\" (DISPLAY)";
  if (try_wayland) {
    failed += std::string(failed.empty() ? "" : " nor ") + "the Wayland display \"" +
              env.wayland_display + "\" (WAYLAND_DISPLAY)";
  }
  if (failed.empty()) return "zumbra: " + NothingSetProblem(wants_x, wants_wayland) + kHowToRun;
  return "zumbra: cannot open " + failed + "; " + kHowToRun;
}

void ReleaseDisplayProbe() {
  if (ProbeConnection() != nullptr) xcb_disconnect(ProbeConnection());
  ProbeConnection() = nullptr;
}

std::optional<ScreenPixels> ProbedScreenSize() {
  if (ProbeConnection() == nullptr) return std::nullopt;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(ProbeConnection()));
  for (int i = 0; i < ProbeScreen() && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return std::nullopt;
  return ScreenPixels{screens.data->width_in_pixels, screens.data->height_in_pixels};
}

bool DisplayCanBeOpened() {
  const std::optional<std::string> problem = DisplayProblem(DisplayEnvironmentOfProcess());
  if (problem) std::cerr << *problem << '\n';
  return !problem;
}

}  // namespace zumbra::app
