#include "desktop/window/focus_frame_style.h"

#include <QPainter>
#include <QPen>
#include <QStyleOption>

namespace zumbra::app {

// Wraps the application's own style, so everything else looks as it always does.
FocusFrameStyle::FocusFrameStyle() : QProxyStyle(nullptr) {}

void FocusFrameStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  if (element != CE_PushButton || !(option->state & State_HasFocus)) return;
  // One pixel on, one off, in the text's colour: the classic desktop's focus mark.
  QPen dots(option->palette.color(QPalette::ButtonText), 0);
  dots.setDashPattern({1.0, 1.0});
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(dots);
  painter->setBrush(Qt::NoBrush);
  const int inset = kFocusFrameInset;
  painter->drawRect(option->rect.adjusted(inset, inset, -inset - 1, -inset - 1));
  painter->restore();
}

}  // namespace zumbra::app
