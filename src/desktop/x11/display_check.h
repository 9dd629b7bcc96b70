#pragma once
// Before the toolkit starts: is there a display to open the window on? Without one the
// toolkit ends the program with an abort and advice that does not help; this says plainly
// which display could not be opened and how to run the game.

#include <optional>
#include <string>

namespace zumbra::app {

// What decides where the window would open.
struct DisplayEnvironment {
  std::string platform;         // QT_QPA_PLATFORM: empty, or names such as "xcb;wayland"
  std::string x_display;        // DISPLAY
  std::string wayland_display;  // WAYLAND_DISPLAY
  std::string runtime_dir;      // XDG_RUNTIME_DIR, where a relative WAYLAND_DISPLAY lives
};

DisplayEnvironment DisplayEnvironmentOfProcess();

// The one line to print when no display named in env can be opened; nothing when one can,
// or when the platform chosen needs no display (offscreen, for one).
std::optional<std::string> DisplayProblem(const DisplayEnvironment& env);

// Prints the problem, if any, to standard error; false when there was one. An X display found
// open stays connected until ReleaseDisplayProbe.
bool DisplayCanBeOpened();

// Closes the connection DisplayCanBeOpened kept; call once the toolkit is connected.
void ReleaseDisplayProbe();

struct ScreenPixels {
  int width = 0, height = 0;
};

// The size of the default screen of the X display DisplayCanBeOpened kept open, so that the
// scale can be chosen before the toolkit starts without a second connection; none when it
// kept none (a Wayland display, or the probe released).
std::optional<ScreenPixels> ProbedScreenSize();

}  // namespace zumbra::app
