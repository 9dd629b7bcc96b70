// Before the application object exists the program picks X11 under Wayland when XWayland is
// there (never over the user's own QT_QPA_PLATFORM) and a whole-number scale: the user's
// QT_SCALE_FACTOR rounded, times the zoom the player chose.

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <string>

#include "desktop/files/player_settings.h"
#include "desktop/window/platform_choice.h"

namespace zumbra::app {
namespace {

std::optional<std::string> Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void SetEnv(const char* name, std::optional<std::string> value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

class PlatformChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_.path());
    for (const char* name : kNames) SetEnv(name, std::nullopt);
  }
  void TearDown() override {
    for (std::size_t i = 0; i < std::size(kNames); ++i) SetEnv(kNames[i], saved_[i]);
  }

  static constexpr const char* kNames[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY",
                                           "QT_SCALE_FACTOR"};
  std::optional<std::string> saved_[4] = {Env(kNames[0]), Env(kNames[1]), Env(kNames[2]),
                                          Env(kNames[3])};
  QTemporaryDir settings_;
  char program_[8] = "zumbra";
};

TEST_F(PlatformChoiceTest, WaylandWithXWaylandRunsOnX11) {
  SetEnv("WAYLAND_DISPLAY", "wayland-0");
  SetEnv("DISPLAY", ":5");
  ChoosePlatformAndScale(program_);
  EXPECT_EQ(Env("QT_QPA_PLATFORM"), "xcb");
}

TEST_F(PlatformChoiceTest, TheUsersOwnPlatformWins) {
  SetEnv("WAYLAND_DISPLAY", "wayland-0");
  SetEnv("DISPLAY", ":5");
  SetEnv("QT_QPA_PLATFORM", "wayland");
  ChoosePlatformAndScale(program_);
  EXPECT_EQ(Env("QT_QPA_PLATFORM"), "wayland");
}

TEST_F(PlatformChoiceTest, WaylandWithoutXWaylandIsLeftAlone) {
  SetEnv("WAYLAND_DISPLAY", "wayland-0");
  ChoosePlatformAndScale(program_);
  EXPECT_EQ(Env("QT_QPA_PLATFORM"), std::nullopt);
}

struct ScaleCase {
  const char* name;
  std::optional<std::string> users_factor;
  int saved_zoom;
  std::optional<std::string> chosen;  // QT_SCALE_FACTOR as Qt will read it
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class ScaleChoiceTest : public PlatformChoiceTest,
                        public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaleChoiceTest, IsAWholeNumber) {
  SetEnv("QT_SCALE_FACTOR", GetParam().users_factor);
  PlayerSettings settings;
  settings.zoom = GetParam().saved_zoom;
  SavePlayerSettings(settings);
  ChoosePlatformAndScale(program_);
  EXPECT_EQ(Env("QT_SCALE_FACTOR"), GetParam().chosen);
  EXPECT_EQ(TheWindowScale().zoom, GetParam().saved_zoom);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleChoiceTest,
    ::testing::Values(ScaleCase{"no_factor_at_1x", std::nullopt, 1, std::nullopt},
                      ScaleCase{"no_factor_zoomed_3x", std::nullopt, 3, "3"},
                      ScaleCase{"factor_1_5_rounds_up", "1.5", 1, "2"},
                      ScaleCase{"factor_1_25_rounds_down", "1.25", 1, "1"},
                      ScaleCase{"factor_2_zoomed_3x", "2", 3, "6"},
                      ScaleCase{"a_factor_that_is_no_number", "nonsense", 2, "2"},
                      ScaleCase{"a_negative_factor", "-1", 1, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LargestFactorThatFitsTest, TakesTheTighterSide) {
  EXPECT_EQ(LargestFactorThatFits(602, 434, 1920, 1080), 2);
  EXPECT_EQ(LargestFactorThatFits(602, 434, 3840, 2160), 4);
  EXPECT_EQ(LargestFactorThatFits(602, 434, 1806, 1302), 3);
  EXPECT_EQ(LargestFactorThatFits(602, 434, 1805, 1302), 2);
  EXPECT_EQ(LargestFactorThatFits(602, 434, 800, 400), 1);
}

// A window of 602 x 456 at 1x with a frame of 1 + 1 across and 22 + 1 down (in device pixels),
// on a 1920 x 1080 screen with a panel of 40, measured in runs at 1x, 2x and 3x.
TEST(ZoomFitsTest, CountsTheWindowAtTheNewZoomAndTheFrameAsIs) {
  struct Case {
    int run_zoom, zoom;
    bool fits;
  };
  const QSize window(602, 456);
  for (const Case c : {Case{1, 2, true}, Case{1, 3, false}, Case{2, 2, true}, Case{2, 3, false},
                       Case{2, 4, false}, Case{3, 2, true}, Case{3, 3, false}}) {
    SCOPED_TRACE(testing::Message() << "run at " << c.run_zoom << ", zoom " << c.zoom);
    // Qt's units in a run at run_zoom are run_zoom device pixels, rounded.
    const QMargins frame(1, 22 / c.run_zoom, 1, 1);
    const QSize available(1920 / c.run_zoom, 1040 / c.run_zoom);
    EXPECT_EQ(ZoomFits(window, frame, available, c.run_zoom, c.zoom), c.fits);
  }
  // 2 x 456 + 23 = 935 fits a free height of 935 and no less.
  EXPECT_TRUE(ZoomFits(window, QMargins(1, 22, 1, 1), QSize(1920, 935), 1, 2));
  EXPECT_FALSE(ZoomFits(window, QMargins(1, 22, 1, 1), QSize(1920, 934), 1, 2));
}

}  // namespace
}  // namespace zumbra::app
