#pragma once
// Centres a window on its screen counting the window manager's frame. The window manager is
// asked what frame it will give the window before the window is shown, so the window opens in
// its place and never jumps there later.

#include <QMargins>

class QWidget;

namespace zumbra::app {

// The frame the window manager will put round window, asked before the window is shown;
// none when no window manager answers (no X11, no window manager, or one that does not say).
QMargins ExpectedFrame(QWidget& window);

// Places window, not yet shown, so that it and its frame are in the middle of its screen's
// free area.
void CentreOnScreen(QWidget& window);

}  // namespace zumbra::app
