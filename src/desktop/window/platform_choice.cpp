#include "desktop/window/platform_choice.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "desktop/window/space_form.h"
#include "desktop/x11/display_check.h"

namespace zumbra::app {
namespace {

// Beside the client at 1x: the menu bar, a window manager's frame and a desktop panel, about.
constexpr int kRoomAroundClient = 60;

WindowScale& Chosen() {
  static WindowScale scale;
  return scale;
}

std::string& UsersFactorText() {
  static std::string text;
  return text;
}

void PreferX11UnderWayland() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
  if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY")) {
    return;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
}

int RoundedUsersFactor() {
  UsersFactorText().clear();
  if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) return 1;
  UsersFactorText() = qgetenv("QT_SCALE_FACTOR").toStdString();
  bool number = false;
  const double factor = qgetenv("QT_SCALE_FACTOR").toDouble(&number);
  if (!number || !(factor > 0)) return 1;
  return std::clamp(static_cast<int>(std::lround(factor)), 1, 8);
}

// The screen's size in the desktop's units: from the X connection the display check kept, or
// where there is none (Wayland) from a short-lived application object, which costs more.
std::optional<QSize> ScreenSize(char* program_name, int desktop, bool may_ask_toolkit) {
  if (const std::optional<ScreenPixels> pixels = ProbedScreenSize()) {
    return QSize(pixels->width / desktop, pixels->height / desktop);
  }
  if (!may_ask_toolkit) return std::nullopt;
  qputenv("QT_SCALE_FACTOR", QByteArray::number(desktop));
  int argc = 1;
  char* argv[] = {program_name, nullptr};
  QGuiApplication probe(argc, argv);
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  return screen->geometry().size();
}

// The largest zoom whose window, with a menu bar, a frame and a panel beside the client, the
// screen can hold.
int LargestZoomThatFits(QSize screen) {
  return LargestFactorThatFits(kClientWidth, kClientHeight + kRoomAroundClient, screen.width(),
                               screen.height());
}

}  // namespace

int LargestFactorThatFits(int content_width, int content_height, int screen_width,
                          int screen_height) {
  if (content_width <= 0 || content_height <= 0) return 1;
  return std::max(1, std::min(screen_width / content_width, screen_height / content_height));
}

bool ZoomFits(QSize window_at_one, QMargins frame, QSize available, int run_zoom, int zoom) {
  const QSize framing(frame.left() + frame.right(), frame.top() + frame.bottom());
  const QSize needed = window_at_one * zoom + framing * run_zoom;
  const QSize room = available * run_zoom;
  return needed.width() <= room.width() && needed.height() <= room.height();
}

PlayerSettings ChoosePlatformAndScale(char* program_name) {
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
  const std::optional<QSize> screen = ScreenSize(program_name, scale.desktop, scale.full_screen);
  if (scale.full_screen) {
    scale.zoom = screen ? LargestFactorThatFits(kClientWidth, kClientHeight, screen->width(),
                                                screen->height())
                        : 1;
  } else if (!line.zoom && screen) {
    // A zoom saved on a larger screen comes down to one this screen holds; one asked for on
    // the command line is taken as asked.
    scale.zoom = std::min(scale.zoom, LargestZoomThatFits(*screen));
  }
  const int factor = scale.desktop * scale.zoom;
  if (factor != 1 || !UsersFactorText().empty()) {
    qputenv("QT_SCALE_FACTOR", QByteArray::number(factor));
  }
  return settings;
}

const WindowScale& TheWindowScale() {
  return Chosen();
}

const char* UsersScaleFactor() {
  return UsersFactorText().c_str();
}

}  // namespace zumbra::app
