/*
 * Turns an exception handed to the application's hook into a modal message box. ReportException
 * gets the text and passes it through ShowErrorMessage to ErrorMessageBox, which picks the
 * ordinary box or FallbackBox; ExecBox sets up and runs either one. InstallExceptionHandler is to
 * be called once, since a second call would save ReportException as the hook to restore.
 */
#include "desktop/dialogs/error_dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "desktop/window/application.h"
#include "support/error_report.h"

namespace zumbra::app {
namespace {

ZumbraApplication::ExceptionHook saved_hook = nullptr;

QMessageBox::StandardButton ExecBox(QMessageBox& box) {
  box.setWindowFlags(box.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowCloseButtonHint);
  box.setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  box.setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  box.setIcon(QMessageBox::Critical);
  // An error's text can hold characters such as < that Qt's automatic detection could take for
  // markup.
  box.setTextFormat(Qt::PlainText);
  box.setStandardButtons(QMessageBox::Ok);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Needs no window of the program: a bare box above every window, or standard error when no
// box can be shown at all.
QMessageBox::StandardButton FallbackBox(const QString& text, const QString& caption) {
  const QString cut = text.left(static_cast<int>(support::kMaxErrorText));
  // Written before a box is tried, so the message is on standard error even when the box cannot be
  // made.
  std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(cut));
  // A widget needs a living application object, and the box a screen. Without them the answer is
  // Ok, as if the box had been closed.
  if (!qApp || QCoreApplication::closingDown() || !QGuiApplication::primaryScreen()) {
    return QMessageBox::Ok;
  }
  try {
    QMessageBox box(QMessageBox::Critical, caption, cut);
    box.setObjectName(kFallbackBoxName);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setWindowModality(Qt::ApplicationModal);
    return ExecBox(box);
  } catch (const std::exception&) {
    return QMessageBox::Ok;
  }
}

}  // namespace

void InstallExceptionHandler() {
  saved_hook = ZumbraApplication::exceptionHook();
  ZumbraApplication::setExceptionHook(&ReportException);
  std::atexit(&RestorePreviousHandler);
}

void RestorePreviousHandler() {
  ZumbraApplication::setExceptionHook(saved_hook);
}

void ReportException(const std::exception& error) {
  const auto text = support::ErrorReportText(error);
  if (!text) return;
  // A widget still holding the mouse would receive the clicks meant for the box.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  ShowErrorMessage(QString::fromStdString(*text));
}

void ShowErrorMessage(const QString& text) {
  ErrorMessageBox(text, "Error");
}

QMessageBox::StandardButton ErrorMessageBox(const QString& text, const QString& caption) {
  if (ZumbraApplication::terminating()) return FallbackBox(text, caption);
  try {
    QMessageBox box(QMessageBox::Critical, "Error", text);
    box.setObjectName(kErrorDialogName);
    return ExecBox(box);
  } catch (const std::exception&) {
    // An error while making or running the box ends here rather than going back to the hook that
    // called.
    return FallbackBox(text, caption);
  }
}

}  // namespace zumbra::app
