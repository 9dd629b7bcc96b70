#include "desktop/window/keyboard_hook.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <utility>

#include "desktop/window/virtual_keys.h"

namespace zumbra::app {
namespace {

constexpr std::uint16_t kKeyDownMessage = 256;

// The menu item the player has highlighted, in an open menu or on the menu bar.
QAction* HighlightedMenuItem() {
  if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
    // A menu just opened has its title highlighted until an item is.
    return menu->activeAction() ? menu->activeAction() : menu->menuAction();
  }
  if (auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget())) {
    return bar->activeAction();
  }
  return nullptr;
}

void CloseOpenMenus() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

}  // namespace

KeyboardHook::KeyboardHook(MessageHandler app_message, HelpHandler menu_help, QObject* parent)
    : QObject(parent), app_message_(std::move(app_message)), menu_help_(std::move(menu_help)) {}

bool KeyboardHook::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) {
    return QObject::eventFilter(watched, event);
  }
  if (HandleMenuHelp(event)) return true;
  // An open menu runs its own keyboard navigation, out of the game's reach.
  if (type != QEvent::KeyPress || QApplication::activePopupWidget()) return false;
  // A key press is seen again for every parent it propagates to; a key the game declines has
  // no effect on it, and a key it takes is eaten at the first sighting.
  const auto* key_event = static_cast<QKeyEvent*>(event);
  const std::uint16_t key = VirtualKeyFromQtKey(key_event->key());
  if (key == 0 || !app_message_(kKeyDownMessage, key)) return false;
  event->accept();
  return true;
}

bool KeyboardHook::HandleMenuHelp(QEvent* event) {
  const auto* key_event = static_cast<QKeyEvent*>(event);
  if (key_event->key() != Qt::Key_F1) return false;
  QAction* item = HighlightedMenuItem();
  if (!item) return false;
  const QVariant context = item->property(kHelpContextProperty);
  if (!context.isValid()) return false;
  // Accepting the override keeps F1's own shortcut (Help Topics) from firing over it.
  event->accept();
  if (event->type() == QEvent::KeyPress) {
    CloseOpenMenus();
    QTimer::singleShot(0, this, [this, topic = context.toInt()] { menu_help_(topic); });
  }
  return true;
}

}  // namespace zumbra::app
