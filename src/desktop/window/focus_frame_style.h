#pragma once
// The look of the main window's push buttons, plus a dotted rectangle inside the one that has
// the keyboard focus, so the player sees where Enter and Space go. The toolkit's own styles
// show the focus only once the keyboard has moved it, never after start-up or a game.

#include <QProxyStyle>

namespace zumbra::app {

class FocusFrameStyle : public QProxyStyle {
  Q_OBJECT

 public:
  FocusFrameStyle();

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
};

// How far the dotted rectangle lies inside the button's edge.
inline constexpr int kFocusFrameInset = 4;

}  // namespace zumbra::app
