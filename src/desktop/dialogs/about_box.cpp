#include "desktop/dialogs/about_box.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

#include "desktop/window/resource_images.h"
#include "desktop/x11/frame_centring.h"

namespace zumbra::app {
namespace {

QFont ArialBold(int pixels, bool bold = true) {
  QFont font("Arial");
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QLabel* AddLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                 const QFont& font) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setGeometry(geometry);
  label->setFont(font);
  return label;
}

void SetBlackText(QLabel* label) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(palette);
}

void AddProgramIcon(QWidget* panel) {
  auto* icon = new QLabel(panel);
  icon->setObjectName("ProgramIcon");
  icon->setGeometry(8, 8, 41, 41);
  icon->setScaledContents(true);
  icon->setPixmap(QPixmap::fromImage(ProgramIconImage()));
}

void AddTexts(QWidget* panel) {
  // The notice: the version and the licence, GPL-3.0-or-later, in the label's one short line.
  auto* copyright = AddLabel(panel, "Copyright", ZUMBRA_VERSION " \u00b7 Free software, GNU GPL 3+",
                             QRect(16, 112, 192, 14), ArialBold(11));
  copyright->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  SetBlackText(copyright);
  auto* comments =
      AddLabel(panel, "Comments", "By the Zumbra team", QRect(32, 128, 162, 14), ArialBold(11));
  comments->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  SetBlackText(comments);
  SetBlackText(AddLabel(panel, "Title1", "Zumbra", QRect(80, 16, 100, 22), ArialBold(19)));
  AddLabel(panel, "Label1", "\"Do be a good Bee.\"", QRect(8, 64, 130, 16), ArialBold(13));
  AddLabel(panel, "Label2", "\u2013 the Queen", QRect(120, 80, 91, 16), ArialBold(13, false));
}

void AddOkButton(QDialog* dialog) {
  auto* ok =
      new QPushButton(dialog->style()->standardIcon(QStyle::SP_DialogOkButton), "OK", dialog);
  ok->setObjectName("OKButton");
  ok->setGeometry(79, 170, 77, 27);
  ok->setFont(ArialBold(11));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  ok->setFocus();
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle("About");
  // Customize: without it the window manager is told to offer minimise and maximise too.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(242, 205);
  setFont(ArialBold(19));
  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setGeometry(8, 8, 225, 153);
  // Raised inside a lowered rim: an etched groove.
  panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  panel->setLineWidth(1);
  panel->setMidLineWidth(0);
  AddProgramIcon(panel);
  AddTexts(panel);
  AddOkButton(this);
}

// In the screen's middle, not its owner's: placed once, it opens there each time. Placed when
// first shown rather than when made, so its window and the window manager's answer about its
// frame cost nothing at the program's start.
void TAboutBox::setVisible(bool visible) {
  if (visible) CentreOnScreenOnce(*this);
  QDialog::setVisible(visible);
}

}  // namespace zumbra::app
