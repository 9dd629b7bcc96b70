#pragma once
// A desktop of the test's own: a private Xvfb, which picks a free display itself, with openbox
// managing its windows, so frames, captions and close boxes are real and no test ever touches
// the developer's display or pointer. Made before the application object, which then connects
// to it through DISPLAY.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <QRect>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace zumbra::app::testing {

class PrivateDesktop {
 public:
  // screen: Xvfb's width x height x depth.
  explicit PrivateDesktop(const char* screen = "1024x768x24") {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return;
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0", screen,
                   "-nolisten", "tcp"});
    close(pipe_fds[1]);
    std::string number;
    char c = 0;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe_fds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    char folder[] = "/tmp/zumbra-desktop-XXXXXX";
    if (!mkdtemp(folder)) return;
    folder_ = folder;
    const std::string ready_file = folder_ + "/ready";
    window_manager_ = Spawn({"openbox", "--sm-disable", "--startup", "touch " + ready_file});
    ready_ = WaitForFile(ready_file);
  }
  ~PrivateDesktop() {
    Stop(window_manager_);
    Stop(xvfb_);
    if (!folder_.empty()) {
      std::remove((folder_ + "/ready").c_str());
      rmdir(folder_.c_str());
    }
  }
  PrivateDesktop(const PrivateDesktop&) = delete;
  PrivateDesktop& operator=(const PrivateDesktop&) = delete;

  // False when Xvfb or openbox is missing or did not come up.
  bool Ready() const { return ready_; }

 private:
  // The child keeps the descriptors it inherits: Xvfb writes its display number into one.
  static pid_t Spawn(std::initializer_list<std::string> command) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // A test that is killed or crashes takes its desktop with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }

  static void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }

  // openbox runs its start-up command once it manages the screen and is about to answer
  // requests: its _NET_SUPPORTING_WM_CHECK comes earlier, before it reads its theme, and a
  // window shown then is placed without the frame openbox is not yet there to tell. On a busy
  // machine start-up may take many seconds, and a test given up on would only skip.
  static bool WaitForFile(const std::string& path) {
    for (int attempt = 0; attempt < 1200; ++attempt) {
      if (access(path.c_str(), F_OK) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  pid_t xvfb_ = -1;
  pid_t window_manager_ = -1;
  std::string display_;
  std::string folder_;  // holds the file openbox touches once it is up
  bool ready_ = false;
};

// The window manager's frame around a window of ours: the window it was reparented into.
inline QRect NativeFrame(const QWidget* window) {
  xcb_connection_t* xcb = xcb_connect(nullptr, nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
  xcb_window_t frame = static_cast<xcb_window_t>(window->winId());
  for (;;) {
    auto* tree = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, frame), nullptr);
    const xcb_window_t parent = tree ? tree->parent : root;
    std::free(tree);
    if (parent == root) break;
    frame = parent;
  }
  QRect rect;
  auto* geometry = xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, frame), nullptr);
  if (geometry) {
    const int border = geometry->border_width;
    rect = QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                 geometry->height + 2 * border);
  }
  std::free(geometry);
  xcb_disconnect(xcb);
  return rect;
}

}  // namespace zumbra::app::testing
