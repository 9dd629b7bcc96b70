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

// Asks the window manager, without waiting for its answer, what frame it will give window
// (which makes window's native window). Asked as soon as the window is made, the answer has
// come by the time the window is centred, and the start does not wait for it.
void AskForExpectedFrame(QWidget& window);

// Places window, not yet shown, so that it and its frame are in the middle of its screen's
// free area.
void CentreOnScreen(QWidget& window);

// CentreOnScreen the first time; later calls leave window where it is, so a window moved by
// the player opens again where it was left.
void CentreOnScreenOnce(QWidget& window);

}  // namespace zumbra::app
