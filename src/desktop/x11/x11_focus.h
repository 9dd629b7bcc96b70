#pragma once
// Whom the X server gives the keyboard: the toolkit reports the program inactive also while
// the window manager holds the keyboard for a moment (a drag of the caption), when the input
// focus has not left the program at all.

#include <optional>

namespace zumbra::app {

// True when the X input focus is on a window of another program, false when it is on one of
// this program's windows (or nobody's, during a window manager's grab); none off X11.
std::optional<bool> X11FocusInAnotherProgram();

}  // namespace zumbra::app
