#include "desktop/window/space_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

#include "desktop/dialogs/about_box.h"
#include "desktop/dialogs/game_over_check.h"
#include "desktop/dialogs/help_window.h"
#include "desktop/dialogs/high_scores_dialog.h"
#include "desktop/dialogs/unminimised_dialogs.h"
#include "desktop/window/keyboard_hook.h"
#include "desktop/window/playfield_view.h"
#include "desktop/window/resource_images.h"
#include "desktop/window/startup.h"
#include "desktop/window/window_modes.h"
#include "desktop/x11/frame_centring.h"
#include "desktop/x11/x11_focus.h"
#include "desktop/x11/x11_shared_pixels.h"
#include "gfx/bitmap_resource.h"
#include "scores/placement.h"

namespace zumbra::app {
namespace {

QFont WindowFont() {
  QFont font("Arial");
  font.setPixelSize(13);
  font.setBold(true);
  return font;
}

// The game's texts break lines with CR LF; the box wants plain line feeds.
QString WithLineFeeds(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).replace("\r\n", "\n");
}

// Why Sound and Music stay unchecked on a machine that cannot play.
const QString kNoSoundDevice = QStringLiteral("There is no sound device to play on");

}  // namespace

TSpaceFrm::TSpaceFrm(game::Random& random, QString help_file, const PlayerSettings& settings,
                     QWidget* parent)
    : QMainWindow(parent),
      shared_pixels_(X11SharedPixels::ForThisApplication(kPlayfieldWidth, kPlayfieldHeight)),
      imgSpace_(PlayfieldSurface(shared_pixels_.get(), kPlayfieldWidth, kPlayfieldHeight)),
      game_(*this, random, sprites_, imgWork_, imgSpace_),
      board_(Outbox(), BoardPlayerFolder()),
      sink_(replay_files_, board_),
      driver_(game_, *this, random),
      sound_(std::make_unique<sound::SoundSystem>(*this, game_.world.SoundAvailable, this)),
      confinement_(this),
      help_(new HelpWindow(std::move(help_file), this)) {
  setObjectName("SpaceFrm");
  setWindowTitle("Zumbra");
  setWindowIcon(ProgramWindowIcon());
  setFont(WindowFont());
  auto* client = new QWidget(this);
  client->setObjectName("ClientArea");
  setCentralWidget(client);
  BuildControls(client);
  BuildMenus(settings);
  timer1_.setInterval(100);
  timer1_.setTimerType(Qt::PreciseTimer);
  connect(&timer1_, &QTimer::timeout, this, [this] { TimerTick(); });
  driver_.SetRecorder(&recorder_, &sink_);
  board_.SetChoice(settings.board);
  UpdateBoardItems();
  // The cursor is held exactly while the timer runs; each tick also looks for a cursor let out.
  connect(&timer1_, &QTimer::timeout, &confinement_, &CursorConfinement::KeepInside);
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  AskForExpectedFrame(*this);
  FormCreate();
}

// Centred when first shown, not when made: the window manager answers about the frame while
// the dialogs are being made.
void TSpaceFrm::setVisible(bool visible) {
  if (visible) CentreOnScreenOnce(*this);
  QMainWindow::setVisible(visible);
}

TSpaceFrm::~TSpaceFrm() = default;

scores::THighScores& TSpaceFrm::HighScores() {
  if (!high_scores_) high_scores_ = new scores::THighScores(this);
  return *high_scores_;
}

TAboutBox& TSpaceFrm::AboutBox() {
  if (!about_box_) about_box_ = new TAboutBox(this);
  return *about_box_;
}

void TSpaceFrm::FormCreate() {
  hook_ = new KeyboardHook(
      [this](std::uint16_t message, std::uint16_t key) {
        return message == game::WM_KEYDOWN && driver_.KeyDown(key);
      },
      [this](int context) { ShowHelpContext(context); }, this);
  qApp->installEventFilter(hook_);
  qApp->installEventFilter(new UnminimisedDialogs(this));
  // Another program taking the focus pauses the game, so the pointer is free and F3 is not
  // pressed into the other program to get it back; the program's own boxes keep it active.
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive) PauseForAnotherProgram();
          });
}

void TSpaceFrm::PauseForAnotherProgram() {
  if (!game_.world.GameRunning || PauseChecked()) return;
  // On X11 a window manager's grab, such as a drag of the caption, reads as inactive too.
  if (X11FocusInAnotherProgram() == false) return;
  driver_.Pause();
}

bool TSpaceFrm::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  // Only the first activation loads the game; coming back from a dialog does not.
  if (event->type() == QEvent::WindowActivate && !activated_) {
    activated_ = true;
    FormActivate();
  }
  // Full screen switched during play: the hold goes where the game now is.
  const bool moved = event->type() == QEvent::Resize || event->type() == QEvent::Move;
  if (moved && confinement_.Confined() && modes_->SwitchSettling()) ConfineCursor();
  return handled;
}

// The game's own activation switches the timer off and prepares and draws the playfield.
void TSpaceFrm::FormActivate() {
  sound_->OpenMediaPlayers(DataFolder().string());
  if (!sound_->HasDevice()) {
    for (QAction* item : {sound_item_, music_item_}) item->setToolTip(kNoSoundDevice);
  }
  sprites_.Create(gfx::EmbeddedResources());
  imgSpace_view_->BeforeFrameChanges();
  game_.Activate();
  FocusNewGame();
  board_.SendWaiting();
  if (!pending_replay_.isEmpty()) {
    QTimer::singleShot(0, this, [this, path = pending_replay_] { WatchReplayFile(path); });
    pending_replay_.clear();
  }
}

void TSpaceFrm::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

void TSpaceFrm::FormClose() {
  SetTimerEnabled(false);
  driver_.EndRecording();
  ReleaseCursor();
  // The game just ended may still be on its way to the board: a moment, never more.
  board_.FinishWithin(std::chrono::milliseconds(2000));
  sound_->CloseMediaPlayers();
  sprites_.Destroy();
}

void TSpaceFrm::keyReleaseEvent(QKeyEvent* event) {
  // Only while the window itself, not one of its controls, holds the focus.
  const QWidget* focused = QApplication::focusWidget();
  if (focused == nullptr || focused == this) driver_.KeyUp();
  QMainWindow::keyReleaseEvent(event);
}

void TSpaceFrm::NewClick() {
  daily_wanted_ = false;
  imgSpace_view_->BeforeFrameChanges();
  driver_.NewGame();
  imgSpace_view_->SetOverlay(QString());
  board_.SendWaiting();
}

void TSpaceFrm::HighClick() {
  HighScores().ShowTable();
}

void TSpaceFrm::AboutClick() {
  AboutBox().exec();
}

void TSpaceFrm::HelpTopicsClick() {
  ShowHelpContext(kHelpContents);
}

void TSpaceFrm::ShowHelpContext(int context) {
  help_->ShowContext(context);
}

void TSpaceFrm::ShowCanIcons(std::int16_t count) {
  for (int i = 0; i < kCanIcons; ++i) life_[i]->setVisible(i < count);
}

void TSpaceFrm::SetTimerEnabled(bool enabled) {
  // Switching on a running timer must not restart its interval.
  if (!enabled) {
    timer1_.stop();
  } else if (!timer1_.isActive()) {
    timer1_.start();
  }
}

bool TSpaceFrm::PauseChecked() const {
  return pause_->isChecked();
}
void TSpaceFrm::SetPauseChecked(bool checked) {
  pause_->setChecked(checked);
  imgSpace_view_->SetPaused(checked && game_.world.GameRunning);
}
bool TSpaceFrm::SoundChecked() const {
  return sound_item_->isChecked();
}
bool TSpaceFrm::MusicChecked() const {
  return music_item_->isChecked();
}

void TSpaceFrm::StartMusic() {
  sound_->StartMusic();
}
void TSpaceFrm::PlaySpraySound() {
  sound_->PlaySpraySound();
}
void TSpaceFrm::PlayCanLostSound() {
  sound_->PlayCanLostSound();
}
void TSpaceFrm::StopEffectSounds() {
  sound_->StopEffectSounds();
}
void TSpaceFrm::StopMusic() {
  sound_->StopMusic();
}

void TSpaceFrm::ConfineCursor() {
  // Watching a replay leaves the mouse to the watcher, also when it starts during a game.
  if (driver_.Watching()) {
    confinement_.Release();
    return;
  }
  confinement_.Confine(modes_->HoldRectangle());
}
void TSpaceFrm::ReleaseCursor() {
  confinement_.Release();
}

void TSpaceFrm::ReleaseCapture() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

void TSpaceFrm::SetScoreCaption(std::string_view caption) {
  pnlScore_->setText(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

// Qt gathers the rectangles and repaints only them, once, when the tick is done.
void TSpaceFrm::PlayfieldChanged(std::span<const game::PlayfieldRect> changed) {
  imgSpace_view_->MarkChanged(changed);
}

void TSpaceFrm::ShowGameOverMessage(std::string_view text) {
  QMessageBox box(QMessageBox::Information, "Information", WithLineFeeds(text), QMessageBox::Ok,
                  this);
  box.setObjectName("GameOverBox");
  // A close box only: minimising the box would leave a game-over nobody can see.
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowCloseButtonHint);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void TSpaceFrm::CheckHighScore(game::World& world) {
  if (driver_.Watching()) return;  // a watched game is not the watcher's score
  scores::CheckHighScore(world, memo1_, HighScores());
  // The check read the table as it was before any entry. Only a recorded game's own game
  // over counts, not one run again by Pause after it.
  if (driver_.Recording() && scores::ScoreQualifies(memo1_, world.Score)) {
    replay_files_.MarkPlaced();
    KeepScoreName();
  }
}

void TSpaceFrm::FocusNewGame() {
  btnNew_->setFocus();
}

void TSpaceFrm::SetSoundChecked(bool checked) {
  sound_item_->setChecked(checked);
}
void TSpaceFrm::SetMusicChecked(bool checked) {
  music_item_->setChecked(checked);
}

// Switches that the missing sound files turned off are not the player's choice: not kept.
void TSpaceFrm::KeepSoundSwitches() {
  if (game_.world.SoundAvailable) {
    modes_->KeepSoundSwitches(sound_item_->isChecked(), music_item_->isChecked());
  }
}

}  // namespace zumbra::app
