// map-timer: starts a program and prints the milliseconds from its exec to the moment the X
// server reports its first top-level window mapped. The map is read from the server's own
// MapNotify event, not found by polling, so the figure does not depend on how often one looks.
//   map-timer PROGRAM [ARGUMENTS...]   (DISPLAY names the server; the program is ended after)

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Watching the root's children: a window manager's frame or, without one, the program's own
// window is such a child when it maps.
xcb_connection_t* WatchTopLevelMaps() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) return nullptr;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  const auto cookie = xcb_change_window_attributes_checked(connection, screen->root,
                                                           XCB_CW_EVENT_MASK, &mask);
  std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
      xcb_request_check(connection, cookie), &std::free);
  return error ? nullptr : connection;
}

pid_t Start(char** argv) {
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[0], argv);
    std::perror(argv[0]);
    _exit(127);
  }
  return child;
}

// Whether event is the map of a window that is not override-redirect (menus and tooltips are).
bool TopLevelMap(const xcb_generic_event_t* event) {
  return (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
         !reinterpret_cast<const xcb_map_notify_event_t*>(event)->override_redirect;
}

// The time of the first such map, or -1 when the program ends or the connection breaks first.
// The wait wakes every 100 ms only to see whether the program is still there.
double WaitForMap(xcb_connection_t* connection, pid_t child) {
  pollfd watch{xcb_get_file_descriptor(connection), POLLIN, 0};
  while (!xcb_connection_has_error(connection)) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      const double at = NowMs();
      const bool map = TopLevelMap(event);
      std::free(event);
      if (map) return at;
    }
    if (waitpid(child, nullptr, WNOHANG) == child) return -1;
    poll(&watch, 1, 100);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: map-timer PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  xcb_connection_t* connection = WatchTopLevelMaps();
  if (!connection) {
    std::fprintf(stderr, "map-timer: cannot watch the X server's root window\n");
    return 2;
  }
  const double start = NowMs();
  const pid_t child = Start(argv + 1);
  const double mapped = WaitForMap(connection, child);
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  xcb_disconnect(connection);
  if (mapped < 0) {
    std::fprintf(stderr, "map-timer: the program ended before its window mapped\n");
    return 1;
  }
  std::printf("%.2f\n", mapped - start);
  return 0;
}
