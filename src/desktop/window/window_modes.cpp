#include "desktop/window/window_modes.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QShortcut>

#include "desktop/dialogs/help_window.h"
#include "desktop/window/centred_content.h"
#include "desktop/window/keyboard_hook.h"
#include "desktop/window/platform_choice.h"
#include "desktop/window/playfield_view.h"
#include "desktop/window/scaled_content.h"
#include "desktop/window/space_form.h"
#include "desktop/x11/frame_centring.h"

namespace zumbra::app {
namespace {

QStringList ArgumentsWithoutWindowOptions() {
  QStringList kept;
  const QStringList all = QCoreApplication::arguments();
  for (qsizetype i = 1; i < all.size(); ++i) {
    if (all[i] == "--fullscreen" || all[i].startsWith("--zoom=")) continue;
    if (all[i] == "--zoom") {
      ++i;
      continue;
    }
    kept << all[i];
  }
  return kept;
}

void AddActionsOf(QWidget& window, QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (action->menu()) {
      AddActionsOf(window, action->menu());
    } else if (!action->isSeparator()) {
      window.addAction(action);
    }
  }
}

}  // namespace

void StartAgain(QWidget& window) {
  QProcess again;
  again.setProgram(QCoreApplication::applicationFilePath());
  again.setArguments(ArgumentsWithoutWindowOptions());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The scale of this run was worked out from the user's own; the next run works out its own.
  if (*UsersScaleFactor() != '\0') {
    environment.insert("QT_SCALE_FACTOR", QString::fromLocal8Bit(UsersScaleFactor()));
  } else {
    environment.remove("QT_SCALE_FACTOR");
  }
  again.setProcessEnvironment(environment);
  if (again.startDetached()) window.close();
}

WindowModes::WindowModes(QMainWindow& window, QMenu& options, const PlayerSettings& settings,
                         std::function<bool()> game_running)
    : QObject(&window),
      window_(window),
      game_running_(std::move(game_running)),
      restart_([&window] { StartAgain(window); }),
      settings_(settings) {
  BuildMenu(options);
  escape_ = new QShortcut(Qt::Key_Escape, &window_, [this] { SetFullScreen(false); });
  escape_->setEnabled(false);
}

void WindowModes::BuildMenu(QMenu& options) {
  QMenu* zoom = options.addMenu("&Zoom");
  zoom->setObjectName("ZoomMenu");
  zoom->menuAction()->setProperty(kHelpContextProperty, kHelpOptionsMenu);
  auto* group = new QActionGroup(zoom);
  for (int factor = 1; factor <= kLargestZoom; ++factor) {
    QAction* item = zoom->addAction(QString("&%1\u00d7").arg(factor));
    item->setObjectName(QString("Zoom%1").arg(factor));
    item->setProperty(kHelpContextProperty, kHelpOptionsMenu);
    item->setCheckable(true);
    item->setChecked(factor == TheWindowScale().zoom && !TheWindowScale().full_screen);
    group->addAction(item);
    connect(item, &QAction::triggered, this, [this, factor] { ChooseZoom(factor); });
    zoom_items_[factor - 1] = item;
  }
  full_screen_item_ = options.addAction("&Full Screen");
  full_screen_item_->setObjectName("FullScreen");
  full_screen_item_->setProperty(kHelpContextProperty, kHelpOptionsMenu);
  full_screen_item_->setCheckable(true);
  full_screen_item_->setShortcut(Qt::Key_F11);
  connect(full_screen_item_, &QAction::triggered, this,
          [this](bool checked) { SetFullScreen(checked); });
  connect(&options, &QMenu::aboutToShow, this, &WindowModes::UpdateItems);
  connect(zoom, &QMenu::aboutToShow, this, &WindowModes::UpdateItems);
}

// A new zoom starts the program again, so it is offered only between games, and only as large
// as the screen takes.
void WindowModes::UpdateItems() {
  const bool between_games = !game_running_();
  for (int factor = 1; factor <= kLargestZoom; ++factor) {
    zoom_items_[factor - 1]->setEnabled(between_games && Fits(factor));
    // Out of full screen the window is at this run's factor, also after a full-screen start.
    zoom_items_[factor - 1]->setChecked(!full_screen_ && factor == TheWindowScale().zoom);
  }
}

bool WindowModes::Fits(int zoom) const {
  if (zoom == 1) return true;
  const QScreen* screen = window_.screen();
  if (!screen) return false;
  const QSize window = full_screen_ ? window_geometry_.size() : window_.geometry().size();
  return ZoomFits(window, WindowFrame(), screen->availableGeometry().size(),
                  TheWindowScale().zoom, zoom);
}

// The window manager's frame round the window when it is not full screen.
QMargins WindowModes::WindowFrame() const {
  if (full_screen_ || !window_.isVisible()) return window_frame_;
  const QRect frame = window_.frameGeometry(), inner = window_.geometry();
  return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                  frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

void WindowModes::KeepSoundSwitches(bool sound, bool music) {
  settings_.sound = sound;
  settings_.music = music;
  SavePlayerSettings(settings_);
}

void WindowModes::KeepBoardChoice(const BoardChoice& board) {
  settings_.board = board;
  SavePlayerSettings(settings_);
}

void WindowModes::KeepScoreName(const std::string& name) {
  if (name == settings_.score_name) return;
  settings_.score_name = name;
  SavePlayerSettings(settings_);
}

void WindowModes::ChooseZoom(int zoom) {
  settings_.zoom = zoom;
  settings_.full_screen = false;
  SavePlayerSettings(settings_);
  if (zoom != TheWindowScale().zoom || full_screen_) restart_();
}

QRect WindowModes::HoldRectangle() const {
  const auto* holder = qobject_cast<const CentredContent*>(window_.centralWidget());
  if (!full_screen_ || !holder || !holder->Content()) return window_.frameGeometry();
  const QWidget* shown = holder->Content();
  return QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size());
}

void WindowModes::ShowAsChosen() {
  if (TheWindowScale().full_screen) {
    // Leaving full screen brings back the geometry the window had: the centred one.
    CentreOnScreenOnce(window_);
    window_frame_ = ExpectedFrame(window_);
    SetFullScreen(true);
  } else {
    window_.show();
  }
}

void WindowModes::SetFullScreen(bool full_screen) {
  full_screen_item_->setChecked(full_screen);
  if (full_screen == full_screen_) {
    if (!window_.isVisible()) window_.show();
    return;
  }
  // The frame the window has now, for the sizes that fit while it is full screen.
  if (full_screen) window_frame_ = WindowFrame();
  full_screen_ = full_screen;
  escape_->setEnabled(full_screen);
  settings_.full_screen = full_screen;
  SavePlayerSettings(settings_);
  switch_settling_ = true;
  if (full_screen) {
    window_geometry_ = window_.geometry();
    EnterFullScreenLayout();
    switch_target_ = window_.screen() ? window_.screen()->geometry() : QRect();
    window_.showFullScreen();
  } else {
    LeaveFullScreenLayout();
    switch_target_ = window_geometry_;
    window_.showNormal();
  }
}

bool WindowModes::SwitchSettling() {
  if (!switch_settling_) return false;
  if (window_.geometry() == switch_target_) switch_settling_ = false;
  return true;
}

// The menu bar would take room from the game: it goes, and its shortcuts stay with the window.
// The content grows by the largest whole factor the screen takes at this run's scale; the game
// goes on in it undisturbed.
void WindowModes::EnterFullScreenLayout() {
  QWidget* focused = window_.focusWidget();
  client_ = window_.takeCentralWidget();
  const QSize size(kClientWidth, kClientHeight);
  const QScreen* screen = window_.screen();
  const int factor = screen ? LargestFactorThatFits(size, screen->geometry().size()) : 1;
  QWidget* shown = client_;
  if (factor > 1) shown = new ScaledContent(client_, size, factor, window_);
  SetPlayfieldMagnification(factor);
  window_.setCentralWidget(new CentredContent(shown, size * factor));
  for (QAction* menu : window_.menuBar()->actions()) {
    if (menu->menu()) AddActionsOf(window_, menu->menu());
  }
  window_.menuBar()->hide();
  AddMenuKeys();
  // A widget inside the scene has the focus only while the view that shows it has.
  shown->setFocus();
  RestoreFocus(focused);
}

void WindowModes::LeaveFullScreenLayout() {
  auto* holder = qobject_cast<CentredContent*>(window_.centralWidget());
  if (!holder) return;
  // Inside the scene the application's focus widget is the view: ask the content instead.
  QWidget* focused = client_ ? client_->focusWidget() : nullptr;
  QWidget* shown = holder->TakeContent();
  if (auto* scaled = qobject_cast<ScaledContent*>(shown)) {
    client_ = scaled->TakeContent();
    delete scaled;
  } else {
    client_ = shown;
  }
  SetPlayfieldMagnification(1);
  window_.setCentralWidget(client_);
  delete menu_keys_;
  menu_keys_ = nullptr;
  window_.menuBar()->show();
  RestoreFocus(focused);
}

// The menu bar is hidden in full screen, but its menus stay at hand: Alt with a menu's letter,
// or F10 for the first, shows the bar for as long as one of its menus is open.
void WindowModes::AddMenuKeys() {
  menu_keys_ = new QObject(this);
  QMenuBar* bar = window_.menuBar();
  QAction* first = nullptr;
  for (QAction* title : bar->actions()) {
    if (!title->menu()) continue;
    if (!first) first = title;
    const QKeySequence letter = QKeySequence::mnemonic(title->text());
    if (!letter.isEmpty()) {
      auto* key = new QShortcut(letter, &window_);
      connect(key, &QShortcut::activated, menu_keys_, [this, title] { OpenMenu(title); });
      connect(menu_keys_, &QObject::destroyed, key, &QObject::deleteLater);
    }
    connect(title->menu(), &QMenu::aboutToHide, menu_keys_, [this] {
      QTimer::singleShot(0, menu_keys_, [this] { HideMenuBarUnlessOpen(); });
    });
  }
  if (!first) return;
  auto* f10 = new QShortcut(Qt::Key_F10, &window_);
  connect(f10, &QShortcut::activated, menu_keys_, [this, first] { OpenMenu(first); });
  connect(menu_keys_, &QObject::destroyed, f10, &QObject::deleteLater);
}

void WindowModes::OpenMenu(QAction* title) {
  window_.menuBar()->show();
  window_.menuBar()->setActiveAction(title);
}

// Moving from one menu to the next keeps the bar; closing the last hides it again.
void WindowModes::HideMenuBarUnlessOpen() {
  if (!full_screen_) return;
  const QAction* open = window_.menuBar()->activeAction();
  if (open && open->menu() && open->menu()->isVisible()) return;
  window_.menuBar()->hide();
}

// Moving the content between the window and the scene takes the focus from its button; it
// is given back once the new layout is shown and active.
void WindowModes::RestoreFocus(QWidget* focused) {
  if (!focused || !client_->isAncestorOf(focused)) return;
  QTimer::singleShot(0, focused, [focused] { focused->setFocus(Qt::OtherFocusReason); });
}

void WindowModes::SetPlayfieldMagnification(int factor) {
  if (auto* playfield = client_->findChild<PlayfieldView*>()) playfield->SetMagnification(factor);
}

}  // namespace zumbra::app
