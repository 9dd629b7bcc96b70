// Every error that escapes an event handler is shown once in a box captioned "Error" and the
// program goes on; the silent abort shows nothing; once the program is ending the plain
// fallback box takes the dialog's place.

#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "desktop/dialogs/error_dialog.h"
#include "desktop/window/application.h"
#include "support/error_report.h"
#include "support/errors.h"
#include "window_fixture.h"

using zumbra::app::testing::WhenModalOpens;

namespace {

struct Shown {
  QString name, caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Raises error from inside an event handler and returns what the player was shown.
template <typename Error>
QList<Shown> ShownFor(Error error) {
  QList<Shown> shown;
  const auto watch = WhenModalOpens([&shown](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return true;
    shown << Shown{box->objectName(), box->windowTitle(), box->text(), box->icon()};
    box->close();
    return true;
  });
  bool handler_ran = false;
  QTimer::singleShot(0, [&] {
    handler_ran = true;
    throw error;
  });
  if (!QTest::qWaitFor([&] { return handler_ran; }, 2000)) qWarning("the handler never ran");
  QTest::qWait(150);
  return shown;
}

}  // namespace

class ErrorDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { zumbra::app::InstallExceptionHandler(); }
  void anErrorIsShownAndTheLoopGoesOn();
  void aRangeErrorShowsItsSite();
  void theSilentAbortShowsNothing();
  // Last: once the program is ending it stays so.
  void whileEndingTheFallbackBoxIsShown();
};

void ErrorDialogTest::anErrorIsShownAndTheLoopGoesOn() {
  const auto shown = ShownFor(zumbra::EInOutError("Cannot open file zuhigh.dat"));
  QCOMPARE(shown.size(), 1);
  QCOMPARE(shown[0].name, QString(zumbra::app::kErrorDialogName));
  QCOMPARE(shown[0].caption, QString("Error"));
  QCOMPARE(shown[0].text, QString("Cannot open file zuhigh.dat."));
  QCOMPARE(shown[0].icon, QMessageBox::Critical);
  bool later_event_ran = false;
  QTimer::singleShot(0, [&] { later_event_ran = true; });
  QTRY_VERIFY(later_event_ran);
}

void ErrorDialogTest::aRangeErrorShowsItsSite() {
  const zumbra::ERangeError error("Range check error");
  const auto shown = ShownFor(error);
  QCOMPARE(shown.size(), 1);
  const QString site = QString::fromStdString(
      zumbra::support::FormatCodeAddress(zumbra::support::LogicalCodeAddress(error.Site())));
  QCOMPARE(shown[0].text, "Range check error at " + site + ".");
  QVERIFY(site != "0000:0000");
}

void ErrorDialogTest::theSilentAbortShowsNothing() {
  QVERIFY(ShownFor(zumbra::EAbort()).isEmpty());
}

void ErrorDialogTest::whileEndingTheFallbackBoxIsShown() {
  zumbra::app::ZumbraApplication::markTerminating();
  const auto shown = ShownFor(zumbra::EConvertError("'x' is not a valid integer value"));
  QCOMPARE(shown.size(), 1);
  QCOMPARE(shown[0].name, QString(zumbra::app::kFallbackBoxName));
  QCOMPARE(shown[0].caption, QString("Error"));
  QCOMPARE(shown[0].text, QString("'x' is not a valid integer value."));
  QCOMPARE(shown[0].icon, QMessageBox::Critical);
}

int main(int argc, char** argv) {
  zumbra::app::ZumbraApplication application(argc, argv);
  ErrorDialogTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "error_dialog_test.moc"
