#pragma once
// Zoom and full screen for the main window, and the player's settings kept between runs.
//
// Every window is drawn at a whole-number scale that Qt fixes when the program starts, so a
// new zoom needs a new run: choosing one saves it and starts the program again at once. That
// is offered only while no game runs, so no game is ever lost to it. Full screen is switched in
// place without losing a game: the content is drawn at the largest whole factor that fits the
// screen, on top of the scale the program runs at.

#include <QMargins>
#include <QObject>
#include <QRect>

#include <array>
#include <functional>
#include <string>

#include "desktop/files/player_settings.h"

class QAction;
class QMainWindow;
class QMenu;
class QShortcut;
class QWidget;

namespace zumbra::app {

class WindowModes : public QObject {
  Q_OBJECT

 public:
  // Adds the Zoom submenu and the Full Screen item to options; settings are the saved ones
  // start-up read, kept up to date by every later choice; game_running tells whether a game
  // is being played.
  WindowModes(QMainWindow& window, QMenu& options, const PlayerSettings& settings,
              std::function<bool()> game_running);

  // Keeps the player's new Sound and Music choice for the next run.
  void KeepSoundSwitches(bool sound, bool music);
  // Keeps the score board choice, and the name last typed into the high-score table.
  void KeepBoardChoice(const BoardChoice& board);
  void KeepScoreName(const std::string& name);
  const PlayerSettings& Settings() const { return settings_; }

  // Shows the window as this run was started: full screen or in a window.
  void ShowAsChosen();
  bool FullScreen() const { return full_screen_; }
  void SetFullScreen(bool full_screen);
  // Where the cursor is held during a game: the whole window, or in full screen the area the
  // game's content takes.
  QRect HoldRectangle() const;
  // Whether a switch into or out of full screen is still moving or resizing the window; the
  // move that brings it to its place answers true a last time.
  bool SwitchSettling();
  // Saves zoom and starts the program again at it.
  void ChooseZoom(int zoom);

  // How the program is started again; tests replace it.
  void SetRestart(std::function<void()> restart) { restart_ = std::move(restart); }

 private:
  void BuildMenu(QMenu& options);
  void UpdateItems();
  bool Fits(int zoom) const;
  QMargins WindowFrame() const;
  void EnterFullScreenLayout();
  void AddMenuKeys();
  void OpenMenu(QAction* title);
  void HideMenuBarUnlessOpen();
  void LeaveFullScreenLayout();
  void RestoreFocus(QWidget* focused);
  void SetPlayfieldMagnification(int factor);

  QMainWindow& window_;
  std::function<bool()> game_running_;
  std::function<void()> restart_;
  PlayerSettings settings_;
  std::array<QAction*, kLargestZoom> zoom_items_{};
  QAction* full_screen_item_ = nullptr;
  QShortcut* escape_ = nullptr;
  QObject* menu_keys_ = nullptr;  // owns the full screen's menu keys' connections
  QWidget* client_ = nullptr;
  bool full_screen_ = false;
  QRect window_geometry_;
  QMargins window_frame_;
  QRect switch_target_;
  bool switch_settling_ = false;
};

// Starts this program again with the same arguments, less the zoom and full-screen options,
// and the user's own environment; then the current run ends by closing window.
void StartAgain(QWidget& window);

}  // namespace zumbra::app
