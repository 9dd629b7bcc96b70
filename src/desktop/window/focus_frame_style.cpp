#include "desktop/window/focus_frame_style.h"

#include <QPainter>
#include <QStyleOption>

namespace zumbra::app {

// Wraps the application's own style, so everything else looks as it always does.
FocusFrameStyle::FocusFrameStyle() : QProxyStyle(nullptr) {}

void FocusFrameStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  if (element != CE_PushButton || !(option->state & State_HasFocus)) return;
  // One pixel on, one off, in the text's colour: the classic desktop's focus mark. Each dot
  // is a whole window pixel, not a hairline, so a zoomed window draws it as thick as its other
  // lines; the corners stay off.
  const QColor colour = option->palette.color(QPalette::ButtonText);
  const QRect frame = option->rect.adjusted(kFocusFrameInset, kFocusFrameInset,
                                            -kFocusFrameInset, -kFocusFrameInset);
  const auto dot = [&](int x, int y) {
    if ((x - frame.left() + y - frame.top()) % 2 == 1) painter->fillRect(x, y, 1, 1, colour);
  };
  for (int x = frame.left(); x <= frame.right(); ++x) {
    dot(x, frame.top());
    dot(x, frame.bottom());
  }
  for (int y = frame.top() + 1; y < frame.bottom(); ++y) {
    dot(frame.left(), y);
    dot(frame.right(), y);
  }
}

}  // namespace zumbra::app
