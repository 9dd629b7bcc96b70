/*
 * Settles which platform plugin Qt uses and how much it enlarges the program, through environment
 * variables that Qt reads when the application object is made, so it must run before that.
 * ChoosePlatformAndScale keeps its result in function-local statics, which the accessors hand out.
 */
#include "app/platform_choice.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/space_form.h"

namespace zumbra::app {
namespace {

WindowScale& Chosen() {
  static WindowScale scale;
  return scale;
}

// The user's own QT_SCALE_FACTOR, kept because the variable itself is overwritten later.
std::string& UsersFactorText() {
  static std::string text;
  return text;
}

// Acts only when both display servers are announced; a QT_QPA_PLATFORM already set, even to
// nothing, is respected.
void PreferX11UnderWayland() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
  if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY")) {
    return;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
}

// 1.5 becomes 2, 0.3 becomes 1 and 12 becomes 8; text that is no positive number counts as 1.
int RoundedUsersFactor() {
  UsersFactorText().clear();
  if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) return 1;
  UsersFactorText() = qgetenv("QT_SCALE_FACTOR").toStdString();
  bool number = false;
  const double factor = qgetenv("QT_SCALE_FACTOR").toDouble(&number);
  if (!number || !(factor > 0)) return 1;
  return std::clamp(static_cast<int>(std::lround(factor)), 1, 8);
}

// The screen's size is known only to an application object; a short-lived one asks for it.
int FullScreenFactor(char* program_name, int desktop) {
  // With the desktop factor set first, the probe reports sizes already divided by it, so the
  // result is a zoom on top of that factor.
  qputenv("QT_SCALE_FACTOR", QByteArray::number(desktop));
  int argc = 1;
  char* argv[] = {program_name, nullptr};
  QGuiApplication probe(argc, argv);
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 1;
  const QSize size = screen->geometry().size();
  return LargestFactorThatFits(kClientWidth, kClientHeight, size.width(), size.height());
}

}  // namespace

int LargestFactorThatFits(int content_width, int content_height, int screen_width,
                          int screen_height) {
  // Whole division rounds down: 640x480 on 1920x1080 gives min(3, 2) = 2. A screen that is too
  // small gives 0, raised to 1.
  if (content_width <= 0 || content_height <= 0) return 1;
  return std::max(1, std::min(screen_width / content_width, screen_height / content_height));
}

// Frame and available are in units of the running zoom, so both sides are multiplied by it instead
// of dividing. With 480 high at one, 20 of frame, 540 available and a running zoom of 2, zoom 2
// needs 1000 of 1080 and fits; zoom 3 needs 1480 and does not.
bool ZoomFits(QSize window_at_one, QMargins frame, QSize available, int run_zoom, int zoom) {
  const QSize framing(frame.left() + frame.right(), frame.top() + frame.bottom());
  const QSize needed = window_at_one * zoom + framing * run_zoom;
  const QSize room = available * run_zoom;
  return needed.width() <= room.width() && needed.height() <= room.height();
}

void ChoosePlatformAndScale(char* program_name) {
  PreferX11UnderWayland();
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::Round);
  const CommandLine& line = TheCommandLine();
  const PlayerSettings settings = LoadPlayerSettings();
  WindowScale& scale = Chosen();
  scale.desktop = RoundedUsersFactor();
  // An option on the command line is for this run; without one the last run's choice holds.
  scale.full_screen = line.full_screen || (!line.zoom && settings.full_screen);
  scale.zoom = line.zoom.value_or(settings.zoom);
  if (scale.full_screen) scale.zoom = FullScreenFactor(program_name, scale.desktop);
  const int factor = scale.desktop * scale.zoom;
  // A user's text is replaced even when the product is 1, so that Qt too sees 1.2 as 1.
  if (factor != 1 || !UsersFactorText().empty()) {
    qputenv("QT_SCALE_FACTOR", QByteArray::number(factor));
  }
}

const WindowScale& TheWindowScale() {
  return Chosen();
}

const char* UsersScaleFactor() {
  return UsersFactorText().c_str();
}

}  // namespace zumbra::app
