#include "desktop/dialogs/unminimised_dialogs.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace zumbra::app {
namespace {

void ShowAgain(QWidget* window) {
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
}

// Owner first, so the dialog comes back on top of it.
void ShowAgainWithOwner(QDialog* dialog) {
  QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  if (owner && owner->isMinimized()) ShowAgain(owner);
  ShowAgain(dialog);
  dialog->raise();
  dialog->activateWindow();
}

}  // namespace

bool UnminimisedDialogs::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::WindowStateChange) return false;
  auto* dialog = qobject_cast<QDialog*>(watched);
  if (!dialog || !dialog->isWindow() || !dialog->isMinimized()) return false;
  // After the state change has been dealt with, never inside it.
  QTimer::singleShot(0, dialog, [dialog = QPointer<QDialog>(dialog)] {
    if (dialog && dialog->isVisible()) ShowAgainWithOwner(dialog);
  });
  return false;
}

}  // namespace zumbra::app
