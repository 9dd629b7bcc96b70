// The main window's replays: the Game menu's "Watch Replay..." and "Save Replay As...",
// watching a file in place of the player, and the timer tick that reports a replay that does
// not match.

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include "desktop/dialogs/help_window.h"
#include "desktop/files/replay_files.h"
#include "desktop/window/keyboard_hook.h"
#include "desktop/window/playfield_view.h"
#include "desktop/window/space_form.h"

namespace zumbra::app {
namespace {
const QString kReplayFilter = QStringLiteral("Replays (*.zrp)");
}

QString TSpaceFrm::AskForFile(const QString& caption, const QString& start, bool save) {
  if (file_question_) return file_question_(caption, start, save);
  return save ? QFileDialog::getSaveFileName(this, caption, start, kReplayFilter)
              : QFileDialog::getOpenFileName(this, caption, start, kReplayFilter);
}

void TSpaceFrm::AddReplayMenuItems(QMenu* game) {
  QAction* item = AddMenuItem(game, "WatchReplay", "&Watch Replay...", kHelpGameMenu);
  connect(item, &QAction::triggered, this, [this] { WatchReplayClick(); });
  save_replay_ = AddMenuItem(game, "SaveReplay", "Save &Replay As...", kHelpGameMenu);
  connect(save_replay_, &QAction::triggered, this, [this] { SaveReplayClick(); });
  save_replay_->setEnabled(false);
  // Only a game that has ended can be saved.
  connect(game, &QMenu::aboutToShow, this,
          [this] { save_replay_->setEnabled(replay_files_.HasLast()); });
}

void TSpaceFrm::WatchReplayClick() {
  // The last games played are offered first; replays/ and the rest are a folder away.
  const QDir here = QDir::current();
  const QString start = here.exists(kRecentFolder) ? here.filePath(kRecentFolder) : here.path();
  const QString path = AskForFile("Watch Replay", start, false);
  if (!path.isEmpty()) WatchReplayFile(path);
}

void TSpaceFrm::SaveReplayClick() {
  if (!replay_files_.HasLast()) return;
  QString path = AskForFile("Save Replay As", QDir::current().filePath("replay.zrp"), true);
  if (path.isEmpty()) return;
  // A name given without a suffix gets the replays' own; the dialog asked about the name as
  // typed, so a replay already there under the full name is asked about here.
  if (QFileInfo(path).suffix().isEmpty()) {
    path += ".zrp";
    if (QFileInfo::exists(path) &&
        QMessageBox::question(this, "Save Replay As",
                              QFileInfo(path).fileName() +
                                  " already exists.\nDo you want to replace it?") !=
            QMessageBox::Yes) {
      return;
    }
  }
  replay_files_.SaveLastAs(path.toStdString());
}

void TSpaceFrm::WatchReplayFile(const QString& path) {
  // Read and checked in full before the game is touched.
  WatchReplay(LoadReplayFile(path.toStdString()));
}

void TSpaceFrm::WatchReplay(game::Replay replay) {
  daily_wanted_ = false;
  imgSpace_view_->BeforeFrameChanges();
  driver_.Watch(std::move(replay));
  imgSpace_view_->SetOverlay("Replay");
}

void TSpaceFrm::WatchReplayWhenActive(const QString& path) {
  if (activated_) {
    WatchReplayFile(path);
  } else {
    pending_replay_ = path;
  }
}

void TSpaceFrm::TimerTick() {
  imgSpace_view_->BeforeFrameChanges();
  driver_.TickAndReportDivergence();
}

}  // namespace zumbra::app
