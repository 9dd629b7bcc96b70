#include "desktop/dialogs/game_over_check.h"

#include <QApplication>
#include <QWidget>

#include "scores/placement.h"

namespace zumbra::scores {
namespace {

// The entry flag must not outlive the showing, even if the showing ends by an error.
class EnteringScope {
 public:
  explicit EnteringScope(game::World& world) : world_(world) { world_.EnteringHighScore = true; }
  ~EnteringScope() { world_.EnteringHighScore = false; }
  EnteringScope(const EnteringScope&) = delete;
  EnteringScope& operator=(const EnteringScope&) = delete;

 private:
  game::World& world_;
};

// The dialog's owner is the main window; without one, every other open window is redrawn.
void RepaintMainWindow(const THighScores& dialog) {
  if (QWidget* owner = dialog.parentWidget()) {
    owner->window()->update();
    return;
  }
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window != &dialog && window->isVisible()) window->update();
  }
}

}  // namespace

void CheckHighScore(game::World& world, HighScoreList& main_list, THighScores& dialog) {
  if (FileExists(kHighScoreFileName)) main_list.LoadFromFile(kHighScoreFileName);
  const bool qualifies = ScoreQualifies(main_list, world.Score);
  {
    EnteringScope entering(world);
    if (qualifies) dialog.ShowForNewEntry(world);
  }
  RepaintMainWindow(dialog);
}

}  // namespace zumbra::scores
