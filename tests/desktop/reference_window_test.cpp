// The main window at its natural size stays pixel for pixel what players know: right after
// start-up its rendering matches the reference picture checked in beside this test.
//
// To make a new reference after a deliberate change of the window's looks, run this test with
// ZUMBRA_WRITE_REFERENCE set to the file to write, and look at the picture before checking it in.

#include <QImage>
#include <QTest>

#include "window_fixture.h"

using zumbra::app::testing::Windows;

class ReferenceWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void windowMatchesTheReferencePicture();
};

namespace {

// The first differing pixel, or an empty string when the two pictures are the same.
QString FirstDifference(const QImage& shown, const QImage& reference) {
  if (shown.size() != reference.size()) {
    return QString("size %1x%2, reference %3x%4")
        .arg(shown.width()).arg(shown.height()).arg(reference.width()).arg(reference.height());
  }
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (shown.pixel(x, y) != reference.pixel(x, y)) {
        return QString("pixel (%1, %2) is #%3, reference #%4")
            .arg(x).arg(y).arg(shown.pixel(x, y), 8, 16, QChar('0'))
            .arg(reference.pixel(x, y), 8, 16, QChar('0'));
      }
    }
  }
  return {};
}

}  // namespace

void ReferenceWindowTest::windowMatchesTheReferencePicture() {
  Windows windows;
  QTest::qWait(50);
  const QImage shown =
      windows.space_frm->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QString write_to = qEnvironmentVariable("ZUMBRA_WRITE_REFERENCE");
  if (!write_to.isEmpty()) QVERIFY(shown.save(write_to));
  const QImage reference = QImage(ZUMBRA_REFERENCE_PICTURE).convertToFormat(QImage::Format_RGB32);
  QVERIFY2(!reference.isNull(), "the reference picture is readable");
  const QString difference = FirstDifference(shown, reference);
  QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_MAIN(ReferenceWindowTest)
#include "reference_window_test.moc"
