#pragma once
// TSpaceFrm, the main window: the playfield, the score and can displays, New Game and Exit,
// and the menu bar. It is the game's host: the simulation switches its timer, check marks,
// cursor confinement and displays through the GameHost calls.

#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

#include "desktop/board/board_sender.h"
#include "desktop/files/player_settings.h"
#include "desktop/files/replay_files.h"
#include "desktop/x11/cursor_confinement.h"
#include "game/game.h"
#include "game/game_driver.h"
#include "game/game_host.h"
#include "gfx/game_sprites.h"
#include "gfx/surface.h"
#include "scores/high_score_list.h"
#include "sound/sound_system.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;

namespace zumbra::scores {
class THighScores;
}

namespace zumbra::app {

class BoardChoiceDialog;
class BoardHttp;
class ScoreBoardDialog;
struct DailyStart;
class HelpWindow;
class KeyboardHook;
class PlayfieldView;
class TAboutBox;
class X11SharedPixels;
class WindowModes;

// The client area below the menu bar, and the playfield inside Panel1.
inline constexpr int kClientWidth = 602;
inline constexpr int kClientHeight = 434;
inline constexpr int kPlayfieldWidth = 569;
inline constexpr int kPlayfieldHeight = 385;
inline constexpr int kCanIcons = 5;

class TSpaceFrm : public QMainWindow, public game::GameHost, public sound::SoundSwitches {
  Q_OBJECT

 public:
  // settings: the player's saved choices, as start-up read them.
  TSpaceFrm(game::Random& random, QString help_file, const PlayerSettings& settings,
            QWidget* parent = nullptr);
  ~TSpaceFrm() override;

  // The dialogs the menu and the game-over check show, each made when first asked for, so
  // the start does not wait for them.
  scores::THighScores& HighScores();
  TAboutBox& AboutBox();

  game::Game& Game() { return game_; }
  game::GameDriver& Driver() { return driver_; }
  const gfx::Surface& Playfield() const { return imgSpace_; }
  const CursorConfinement& Confinement() const { return confinement_; }
  QTimer& Timer1() { return timer1_; }
  HelpWindow& Help() { return *help_; }
  WindowModes& Modes() { return *modes_; }
  BoardSender& Board() { return board_; }
  BoardChoiceDialog& BoardChoice();
  ScoreBoardDialog& ScoreBoard();

  // Handlers of the window's buttons and menu items.
  void NewClick();
  void HighClick();
  void AboutClick();
  void HelpTopicsClick();
  void ShowHelpContext(int context);
  void WatchReplayClick();
  void SaveReplayClick();
  void BoardChoiceClick();
  void ScoreBoardClick();
  void DailySwarmClick();

  // Asks the player for a replay's file: the caption, the folder or file to start from, and
  // whether a file is to be saved; an empty answer is no file. The toolkit's file dialog,
  // unless a test answers in its place.
  using FileQuestion =
      std::function<QString(const QString& caption, const QString& start, bool save)>;
  void SetFileQuestion(FileQuestion question) { file_question_ = std::move(question); }

  // Plays a replay file in the window in place of the player. A damaged file raises its
  // error and changes nothing.
  void WatchReplayFile(const QString& path);
  // The same for a replay already read, such as one fetched from the score board.
  void WatchReplay(game::Replay replay);
  // The same, once the window has been activated (for the command line).
  void WatchReplayWhenActive(const QString& path);

  // GameHost.
  void ShowCanIcons(std::int16_t count) override;
  void SetTimerEnabled(bool enabled) override;
  bool PauseChecked() const override;
  void SetPauseChecked(bool checked) override;
  // Also the Sound and Music check marks of sound::SoundSwitches.
  bool SoundChecked() const override;
  bool MusicChecked() const override;
  void StartMusic() override;
  void PlaySpraySound() override;
  void PlayCanLostSound() override;
  void StopEffectSounds() override;
  void StopMusic() override;
  void ConfineCursor() override;
  void ReleaseCursor() override;
  void ReleaseCapture() override;
  void SetScoreCaption(std::string_view caption) override;
  void PlayfieldChanged(std::span<const game::PlayfieldRect> changed) override;
  void ShowGameOverMessage(std::string_view text) override;
  void CheckHighScore(game::World& world) override;
  void FocusNewGame() override;

  // sound::SoundSwitches.
  void SetSoundChecked(bool checked) override;
  void SetMusicChecked(bool checked) override;

  void setVisible(bool visible) override;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void FormCreate();
  void FormActivate();
  void FormClose();
  void PauseForAnotherProgram();

  void BuildControls(QWidget* client);
  void BuildCanDisplay(QWidget* client);
  void BuildButtons(QWidget* client);
  void BuildMenus(const PlayerSettings& settings);
  QAction* AddMenuItem(QMenu* menu, const char* name, const QString& caption, int help_context);
  void KeepSoundSwitches();
  void AddReplayMenuItems(QMenu* game);
  void AddBoardOptionItem(QMenu* options);
  void AddBoardGameItems(QMenu* game);
  void StartDaily(const DailyStart& daily);
  void UpdateBoardItems();
  void KeepScoreName();
  QString AskForFile(const QString& caption, const QString& start, bool save);
  void TimerTick();

  gfx::GameSprites sprites_;
  gfx::Surface imgWork_;
  std::shared_ptr<X11SharedPixels> shared_pixels_;  // imgSpace's pixels, where the X server reads them
  gfx::Surface imgSpace_;
  game::Game game_;
  game::ReplayRecorder recorder_;
  ReplayFiles replay_files_;
  BoardSender board_;
  SendingSink sink_;
  game::GameDriver driver_;
  QString pending_replay_;
  FileQuestion file_question_;
  scores::HighScoreList memo1_;
  std::unique_ptr<sound::SoundSystem> sound_;
  CursorConfinement confinement_;
  QTimer timer1_;
  bool activated_ = false;

  scores::THighScores* high_scores_ = nullptr;
  TAboutBox* about_box_ = nullptr;
  BoardChoiceDialog* board_choice_ = nullptr;
  ScoreBoardDialog* score_board_ = nullptr;
  BoardHttp* daily_http_ = nullptr;
  bool daily_wanted_ = false;  // Daily Swarm was chosen and its start is on its way
  HelpWindow* help_ = nullptr;
  KeyboardHook* hook_ = nullptr;
  WindowModes* modes_ = nullptr;

  PlayfieldView* imgSpace_view_ = nullptr;
  QLabel* pnlScore_ = nullptr;
  std::array<QLabel*, kCanIcons> life_{};
  QPushButton* btnNew_ = nullptr;
  QPushButton* btnExit_ = nullptr;
  QAction* pause_ = nullptr;
  QAction* save_replay_ = nullptr;
  QAction* score_board_item_ = nullptr;
  QAction* daily_item_ = nullptr;
  QAction* sound_item_ = nullptr;
  QAction* music_item_ = nullptr;
};

}  // namespace zumbra::app
