// The main window's controls and menus, each at its design position and size.

#include <QAction>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>

#include "desktop/dialogs/help_window.h"
#include "desktop/window/focus_frame_style.h"
#include "desktop/window/keyboard_hook.h"
#include "desktop/window/playfield_view.h"
#include "desktop/window/resource_images.h"
#include "desktop/window/space_form.h"
#include "desktop/window/window_modes.h"
#include "desktop/x11/x11_playfield_presenter.h"

namespace zumbra::app {
namespace {

// Outer bevel raised, inner bevel lowered, one pixel each.
void SetRaisedOuterLoweredInner(QFrame* frame) {
  frame->setFrameStyle(QFrame::Box | QFrame::Raised);
  // A Box frame draws this line twice, round a mid line: 1 + 0 + 1 makes the frame two pixels
  // thick on each side.
  frame->setLineWidth(1);
  frame->setMidLineWidth(0);
}

// A checkable item flips its own mark before it reports the click; here the handler owns the
// mark, so the flip is undone first.
template <typename Handler>
void OnCheckItemClick(QAction* item, QObject* context, Handler handler) {
  // Destroying the context ends the connection, so a handler that captures it is not called
  // afterwards.
  QObject::connect(item, &QAction::triggered, context, [item, handler](bool checked) {
    // setChecked emits toggled but not triggered, so putting the mark back does not start this
    // lambda again.
    item->setChecked(!checked);
    handler();
  });
}

QLabel* AddPanel(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
  auto* panel = new QLabel(caption, parent);
  panel->setObjectName(name);
  panel->setGeometry(geometry);
  SetRaisedOuterLoweredInner(panel);
  return panel;
}

}  // namespace

// Positions are relative to client. The playfield panel ends at y = 401 and the row of score, cans
// and buttons starts at 408. The panel's right edge, 8 + 585 = 593, is also that of the Exit
// button, 488 + 105, so resizing the panel means moving the row as well.
void TSpaceFrm::BuildControls(QWidget* client) {
  auto* panel1 = new QFrame(client);
  panel1->setObjectName("Panel1");
  panel1->setGeometry(8, 0, 585, 401);
  // Both bevels lowered.
  panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel1->setLineWidth(2);
  imgSpace_view_ = new PlayfieldView(imgSpace_, panel1);
  imgSpace_view_->setObjectName("imgSpace");
  imgSpace_view_->SetPresenter(X11PlayfieldPresenter::ForThisApplication(shared_pixels_));
  // Counted from the panel's corner, not the client's: the view lands at (16, 8) in the client.
  imgSpace_view_->setGeometry(8, 8, kPlayfieldWidth, kPlayfieldHeight);
  imgSpace_view_->SetMouseHandlers([this](std::int16_t x) { return driver_.MouseMove(x); },
                                   [this] { driver_.MouseDown(); });

  pnlScore_ = AddPanel(client, "pnlScore", "Score: 0", QRect(8, 408, 121, 25));
  pnlScore_->setAlignment(Qt::AlignCenter);
  BuildCanDisplay(client);
  BuildButtons(client);
}

void TSpaceFrm::BuildCanDisplay(QWidget* client) {
  QLabel* display = AddPanel(client, "pnlLifeDisplay", " Cans:", QRect(144, 408, 121, 25));
  display->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  display->setToolTip("Insecticide Remaining");
  const QPixmap can = QPixmap::fromImage(ResourceImage("CANICON"));
  for (int i = 0; i < kCanIcons; ++i) {
    auto* icon = new QLabel(display);
    icon->setObjectName(QString("Life%1").arg(i + 1));
    // Icons nine pixels wide and twelve apart leave gaps of three: x = 48, 60, 72 and so on. The
    // panel is 121 wide, so a sixth icon, from 108 to 117, is the last that fits whole.
    icon->setGeometry(48 + 12 * i, 3, 9, 17);
    icon->setPixmap(can);
    // The first three start visible. The others are hidden explicitly, so showing the window does
    // not bring them up.
    icon->setVisible(i < 3);
    life_[i] = icon;
  }
}

void TSpaceFrm::BuildButtons(QWidget* client) {
  btnNew_ = new QPushButton("&New Game", client);
  btnNew_->setObjectName("btnNew");
  btnNew_->setGeometry(368, 408, 105, 25);
  btnNew_->setToolTip("Click here to start.");
  connect(btnNew_, &QPushButton::clicked, this, [this] { NewClick(); });
  btnExit_ = new QPushButton("E&xit", client);
  btnExit_->setObjectName("btnExit");
  btnExit_->setGeometry(488, 408, 105, 25);
  btnExit_->setToolTip("Click here to quit.");
  connect(btnExit_, &QPushButton::clicked, this, &QWidget::close);
  // setStyle does not take ownership of a style, so the window is made its parent. Both buttons
  // share the one object.
  auto* focus_style = new FocusFrameStyle;
  focus_style->setParent(this);
  for (QPushButton* button : {btnNew_, btnExit_}) button->setStyle(focus_style);
}

// The menu owns the action and lists it in the order added, so the order of calls is the order on
// screen. Connecting triggered is left to the caller.
QAction* TSpaceFrm::AddMenuItem(QMenu* menu, const char* name, const QString& caption,
                                int help_context) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(name);
  item->setProperty(kHelpContextProperty, help_context);
  return item;
}

// Must run before UpdateBoardItems and BoardChoiceClick: they use score_board_item_, daily_item_,
// daily_http_ and modes_ without a null check, and those pointers are set here or in the functions
// called from here.
void TSpaceFrm::BuildMenus(const PlayerSettings& settings) {
  QMenuBar* bar = menuBar();
  bar->setFont(QFont());
  QMenu* game = bar->addMenu("&Game");
  game->setObjectName("GameMenu");
  game->menuAction()->setProperty(kHelpContextProperty, kHelpGameMenu);
  QAction* item = AddMenuItem(game, "New", "&New Game", kHelpGameMenu);
  item->setShortcut(Qt::Key_F2);
  connect(item, &QAction::triggered, this, [this] { NewClick(); });
  item = AddMenuItem(game, "High", "H&igh Scores...", kHelpGameMenu);
  connect(item, &QAction::triggered, this, [this] { HighClick(); });
  AddBoardGameItems(game);
  AddReplayMenuItems(game);
  game->addSeparator()->setObjectName("N1");
  pause_ = AddMenuItem(game, "Pause", "&Pause", kHelpGameMenu);
  pause_->setShortcut(Qt::Key_F3);
  pause_->setCheckable(true);
  OnCheckItemClick(pause_, this, [this] { driver_.Pause(); });
  item = AddMenuItem(game, "Exit1", "E&xit", kHelpGameMenu);
  connect(item, &QAction::triggered, this, &QWidget::close);

  QMenu* options = bar->addMenu("&Options");
  options->setObjectName("OptionMenu");
  options->menuAction()->setProperty(kHelpContextProperty, kHelpOptionsMenu);
  // Only items given a tooltip of their own show one: Sound and Music without a sound device.
  options->setToolTipsVisible(true);
  sound_item_ = AddMenuItem(options, "Sound", "&Sound", kHelpOptionsMenu);
  music_item_ = AddMenuItem(options, "Music", "Music", kHelpOptionsMenu);
  // The constructor adds Zoom and Full Screen to the menu, so creating it at this point puts them
  // between Music and the Score Board item. The window is its parent and deletes it. The lambda is
  // asked again whenever the menu opens, so it must read the current state of the game.
  modes_ = new WindowModes(*this, *options, settings, [this] { return game_.world.GameRunning; });
  AddBoardOptionItem(options);
  sound_item_->setCheckable(true);
  sound_item_->setChecked(settings.sound);
  music_item_->setCheckable(true);
  music_item_->setChecked(settings.music);
  OnCheckItemClick(sound_item_, this, [this] {
    sound_->SoundClick();
    KeepSoundSwitches();
  });
  OnCheckItemClick(music_item_, this, [this] {
    sound_->MusicClick();
    KeepSoundSwitches();
  });

  QMenu* help = bar->addMenu("&Help");
  help->setObjectName("HelpMenu");
  help->menuAction()->setProperty(kHelpContextProperty, kHelpContents);
  item = AddMenuItem(help, "HelpTopics", "Help &Topics...", kHelpContents);
  item->setShortcut(Qt::Key_F1);
  connect(item, &QAction::triggered, this, [this] { HelpTopicsClick(); });
  help->addSeparator()->setObjectName("N2");
  item = AddMenuItem(help, "About", "&About Zumbra...", kHelpAbout);
  connect(item, &QAction::triggered, this, [this] { AboutClick(); });
}

}  // namespace zumbra::app
