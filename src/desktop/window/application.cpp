/*
 * Passes what event handlers throw to the installed hook, and records when the program starts to
 * end.
 */
#include "desktop/window/application.h"

namespace zumbra::app {

ZumbraApplication::ZumbraApplication(int& argc, char** argv) : QApplication(argc, argv) {
  connect(this, &QCoreApplication::aboutToQuit, [] { markTerminating(); });
}

bool ZumbraApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    // A bare throw keeps the exception's own type; anything not derived from std::exception is not
    // caught here.
    if (!exception_hook_) throw;
    exception_hook_(error);
    return false;
  }
}

bool ZumbraApplication::terminating() {
  return terminating_ || QCoreApplication::closingDown();
}

}  // namespace zumbra::app
