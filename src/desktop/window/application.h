#pragma once
// The application object: every exception that escapes an event handler (a tick, a menu
// command, a button, the window's activation) comes out of notify() here and goes to the one
// installed exception hook; the event loop then goes on with its next event.

#include <QApplication>

#include <exception>

namespace zumbra::app {

class ZumbraApplication : public QApplication {
  Q_OBJECT

 public:
  using ExceptionHook = void (*)(const std::exception& error);

  ZumbraApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // With no hook installed an escaping exception goes on up, as without this class.
  static ExceptionHook exceptionHook() { return exception_hook_; }
  static void setExceptionHook(ExceptionHook hook) { exception_hook_ = hook; }

  // True once the program has begun to end: the main window has closed or the application
  // object is going away.
  static bool terminating();
  static void markTerminating() { terminating_ = true; }

 private:
  static inline ExceptionHook exception_hook_ = nullptr;
  static inline bool terminating_ = false;
};

}  // namespace zumbra::app
