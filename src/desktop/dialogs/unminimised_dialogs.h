#pragma once
// Keeps every dialog and message box of the program on the screen. Some window managers offer
// a minimise button on dialogs whatever the window asks for, and minimising a dialog there
// minimises the window it belongs to as well: with a modal box the program would be gone
// from the screen and waiting for an answer nobody can give. So a dialog that is minimised is
// shown again at once, with its owner.

#include <QObject>

namespace zumbra::app {

class UnminimisedDialogs : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 protected:
  // Watches the whole application (installed on it).
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zumbra::app
