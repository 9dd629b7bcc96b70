#pragma once
// The main window as start-up makes it, its dialogs made when first wanted, in a private
// current folder and with a private settings folder, so no high-score file or setting of the
// developer's is read or written.

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "desktop/dialogs/about_box.h"
#include "desktop/dialogs/high_scores_dialog.h"
#include "desktop/window/space_form.h"
#include "game/random.h"

namespace zumbra::app::testing {

struct Windows {
  // shared_folder: a current and settings folder the caller keeps, to meet its files again;
  // fill_folder may put files into the current folder before the first activation.
  explicit Windows(QString help_file = ZUMBRA_HELP_FILE, QString shared_folder = {},
                   const std::function<void(const QString&)>& fill_folder = {}) {
    const QString home = shared_folder.isEmpty() ? folder.path() : shared_folder;
    if (fill_folder) fill_folder(home);
    QDir::setCurrent(home);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home);
    // Read as start-up reads them, once before the window is made.
    space_frm = std::make_unique<TSpaceFrm>(random, help_file, LoadPlayerSettings());
    space_frm->show();
    space_frm->activateWindow();
    active = QTest::qWaitForWindowActive(space_frm.get());
  }
  ~Windows() {
    space_frm->close();
    space_frm.reset();
    QDir::setCurrent(QDir::tempPath());
  }

  game::World& world() { return space_frm->Game().world; }
  // The window's dialogs, made on first use as the program makes them.
  scores::THighScores* high_scores() { return &space_frm->HighScores(); }
  TAboutBox* about_box() { return &space_frm->AboutBox(); }
  template <typename T>
  T* find(const char* name) {
    return space_frm->findChild<T*>(name);
  }

  QTemporaryDir folder;
  bool active = false;
  game::Random random{7};
  std::unique_ptr<TSpaceFrm> space_frm;
};

// Runs `step` on each modal window that opens (polling, as a player would see it) until
// `step` answers false or the returned watch goes out of scope.
[[nodiscard]] inline std::unique_ptr<QTimer> WhenModalOpens(std::function<bool(QWidget*)> step) {
  auto poll = std::make_unique<QTimer>();
  QTimer* timer = poll.get();
  QObject::connect(timer, &QTimer::timeout,
                   // A guarded pointer: a new box made where a closed one was is new.
                   [timer, step, last = QPointer<QWidget>()]() mutable {
                     QWidget* modal = QApplication::activeModalWidget();
                     if (!modal) last = nullptr;
                     if (!modal || modal == last) return;
                     last = modal;
                     if (!step(modal)) timer->stop();
                   });
  timer->start(10);
  return poll;
}

}  // namespace zumbra::app::testing
