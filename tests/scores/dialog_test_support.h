#pragma once
// What the dialog tests share: a stand-in for the program's error report, the dialog's
// controls by name, and a way to act inside its modal loop.

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "desktop/dialogs/high_scores_dialog.h"
#include "game/world.h"

namespace zumbra::scores::testing {

// Stands in for the program's one error report: errors escaping a handler are kept here.
class RecordingApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
      errors.append(QString::fromUtf8(error.what()));
      return false;
    }
  }
  QStringList errors;
};

inline RecordingApplication& App() {
  return *static_cast<RecordingApplication*>(qApp);
}

inline const std::string kDefaultBytes =
    " \r\n \r\n \r\n \r\n \r\n \r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n\r\n";
inline const std::string kTable =
    "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n500\r\n400\r\n300\r\n200\r\n100\r\n50\r\n\r\n";

inline QLabel* Label(QWidget& dialog, const QString& name) {
  return dialog.findChild<QLabel*>(name);
}
inline QLineEdit* Edit1(QWidget& dialog) {
  return dialog.findChild<QLineEdit*>("Edit1");
}
inline QPushButton* Button(QWidget& dialog, const QString& name) {
  return dialog.findChild<QPushButton*>(name);
}

inline QStringList Column(QWidget& dialog, const QString& prefix) {
  QStringList texts;
  for (int rank = 1; rank <= 6; ++rank)
    texts << Label(dialog, prefix + QString::number(rank))->text();
  return texts;
}

// Runs `steps` inside the dialog's modal loop after its preparation, then closes the dialog
// if the steps left it open, so that a failed step cannot hang the run. The preparation is
// queued when the showing starts, so a call queued from inside the loop comes after it.
inline void WhileShown(THighScores& dialog, std::function<void()> steps) {
  QTimer::singleShot(0, &dialog, [&dialog, steps] {
    QMetaObject::invokeMethod(
        &dialog,
        [&dialog, steps] {
          steps();
          if (dialog.isVisible()) dialog.reject();
        },
        Qt::QueuedConnection);
  });
}

// Types any text, letters beyond ASCII included, as key presses carrying that text.
inline void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
}

inline void Click(QWidget& dialog, const QString& button) {
  QTest::mouseClick(Button(dialog, button), Qt::LeftButton);
}

inline game::World WorldWithScore(std::int32_t score) {
  game::World world;
  world.Score = score;
  return world;
}

}  // namespace zumbra::scores::testing
