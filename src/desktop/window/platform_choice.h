#pragma once
// Choices made before the application object exists, because Qt reads them only then: the
// window system to run on and the whole-number scale every window is drawn at.
//
// - In a Wayland session with XWayland there, the program runs on X11, where the cursor hold
//   works; QT_QPA_PLATFORM set by the user always wins.
// - The desktop's scale is rounded to a whole number (150 % draws at 2x), and so is a
//   QT_SCALE_FACTOR the user set, so every playfield pixel is a block of whole device pixels.
// - Zoom multiplies that scale; full screen uses the largest whole scale at which the window's
//   content fits the screen.

#include <QMargins>
#include <QSize>

#include "desktop/files/player_settings.h"
#include "desktop/window/command_line.h"

namespace zumbra::app {

struct WindowScale {
  int desktop = 1;         // the user's own QT_SCALE_FACTOR, rounded
  int zoom = 1;            // the zoom or full-screen factor on top of it
  bool full_screen = false;
};

// Reads the command line and the player's settings and sets the environment Qt will read.
// Returns the settings, which the window starts with: the file is read once a run.
PlayerSettings ChoosePlatformAndScale(char* program_name);

// What ChoosePlatformAndScale chose, for the window and for starting the program again.
const WindowScale& TheWindowScale();
// The QT_SCALE_FACTOR the user had set, or empty, to hand on to a new run unchanged.
const char* UsersScaleFactor();

// The largest whole factor at which content (width x height) fits into screen; at least 1.
int LargestFactorThatFits(int content_width, int content_height, int screen_width,
                          int screen_height);

// Whether a window fits the screen's free area at zoom, measured in a run drawn at run_zoom:
// Qt's sizes in such a run are the window's sizes at 1x, while the window manager's frame keeps
// its pixels at any zoom.
bool ZoomFits(QSize window_at_one, QMargins frame, QSize available, int run_zoom, int zoom);

}  // namespace zumbra::app
