#pragma once
// The error report: the installed exception hook shows the error's text in a box captioned
// "Error". Once the program is ending, a plain fallback box (or standard error, when no box
// can be shown at all) takes the dialog's place.

#include <QMessageBox>
#include <QString>

#include <exception>

namespace zumbra::app {

// Object names of the two boxes, so a caller can tell them apart.
inline constexpr char kErrorDialogName[] = "ErrorDialog";
inline constexpr char kFallbackBoxName[] = "FallbackErrorBox";

// Saves the hook found, installs ReportException and restores the saved one at exit.
void InstallExceptionHandler();
void RestorePreviousHandler();

// Shows the text for error (nothing for the silent abort).
void ReportException(const std::exception& error);
void ShowErrorMessage(const QString& text);
// The ordinary dialog, or the fallback box while the program is ending or when the dialog
// fails; the result is the button that closed it.
QMessageBox::StandardButton ErrorMessageBox(const QString& text, const QString& caption);

}  // namespace zumbra::app
