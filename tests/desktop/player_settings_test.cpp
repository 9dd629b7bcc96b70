// The player's Sound, Music, Zoom and Full Screen choices come back at the next run, and a
// missing, damaged or unwritable settings file means the first run's defaults, never a failure.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QSettings>
#include <QTemporaryDir>

#include <string>

#include "desktop/files/player_settings.h"

namespace zumbra::app {
namespace {

// Each test gets a new fixture and so an empty folder of its own, which stands in for the user's
// settings folder; nothing saved by one test reaches the next.
class PlayerSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // This has to come before the first load or save, since QSettings applies a new path only to
    // objects created afterwards.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_.path());
  }

  QString FilePath() const { return folder_.filePath("zumbra/zumbra.ini"); }

  // Opening a QFile for writing does not create missing folders, hence mkpath first. The text is
  // flushed when the file object goes out of scope, so a load right after the call sees it.
  void WriteFile(const QByteArray& text) {
    ASSERT_TRUE(QDir(folder_.path()).mkpath("zumbra"));
    QFile file(FilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  QTemporaryDir folder_;
};

TEST_F(PlayerSettingsTest, FirstRunHasTheDefaults) {
  EXPECT_EQ(LoadPlayerSettings(), PlayerSettings{});
  // The comparison above would still pass if a default in the struct changed; these lines pin the
  // values themselves.
  EXPECT_TRUE(LoadPlayerSettings().sound);
  EXPECT_TRUE(LoadPlayerSettings().music);
  EXPECT_EQ(LoadPlayerSettings().zoom, 1);
  EXPECT_FALSE(LoadPlayerSettings().full_screen);
}

TEST_F(PlayerSettingsTest, SavedChoicesComeBack) {
  const PlayerSettings chosen{false, true, 3, true, {"http://h:1", "Ann \"A\"", true}, "Ann"};
  SavePlayerSettings(chosen);
  EXPECT_EQ(LoadPlayerSettings(), chosen);
  // Every field differs from the first choice, so a value left over from the earlier save would
  // break the comparison.
  const PlayerSettings again{true, false, 2, false, {}, {}};
  SavePlayerSettings(again);
  EXPECT_EQ(LoadPlayerSettings(), again);
}

struct DamagedFile {
  const char* name;
  const char* text;
};
void PrintTo(const DamagedFile& c, std::ostream* os) { *os << c.name; }

class DamagedSettingsTest : public PlayerSettingsTest,
                            public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedSettingsTest, GiveTheDefaults) {
  WriteFile(GetParam().text);
  EXPECT_EQ(LoadPlayerSettings(), PlayerSettings{});
}

// One bad value discards the whole file: zoom=9 comes with a valid sound=false, yet sound is
// expected back at its default, true. A full_screen of 1 must not be read as true either.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedSettingsTest,
    ::testing::Values(
        DamagedFile{"a_zoom_out_of_range", "[General]\nzoom=9\nsound=false\n"},
        DamagedFile{"a_zoom_that_is_no_number", "[General]\nzoom=two\n"},
        DamagedFile{"a_sound_that_is_no_switch", "[General]\nsound=maybe\nmusic=false\n"},
        DamagedFile{"a_full_screen_written_as_1", "[General]\nfull_screen=1\n"},
        DamagedFile{"bytes_that_are_no_text", "\xff\xfe\x00garbage[[[\n=\n\x01"},
        DamagedFile{"a_group_without_its_bracket", "[General\nzoom=2\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerSettingsTest, ADamagedFileIsWrittenOverByTheNextChoice) {
  WriteFile("\xff\xfe\x00garbage[[[\n=\n\x01");
  const PlayerSettings chosen{false, false, 2, false, {}, {}};
  SavePlayerSettings(chosen);
  EXPECT_EQ(LoadPlayerSettings(), chosen);
}

TEST_F(PlayerSettingsTest, AnUnwritableFileLosesOnlyTheChange) {
  SavePlayerSettings({false, true, 2, false, {}, {}});
  QFile::setPermissions(FilePath(), QFileDevice::ReadOwner);
  // A read-only file can still be replaced by renaming another over it, which needs write
  // permission on the folder only, so the folder loses that too. It keeps ExeOwner because the
  // file inside could not be opened for loading without it.
  QFile::setPermissions(folder_.filePath("zumbra"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  SavePlayerSettings({true, true, 4, true, {}, {}});
  const PlayerSettings loaded = LoadPlayerSettings();
  // Without write permission on the folder, the temporary directory could not delete the file in
  // it at the end of the test.
  QFile::setPermissions(folder_.filePath("zumbra"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Root may write anyway; either way nothing failed and the file is one whole choice.
  EXPECT_TRUE(loaded == (PlayerSettings{false, true, 2, false, {}, {}}) ||
              loaded == (PlayerSettings{true, true, 4, true, {}, {}}));
}

}  // namespace
}  // namespace zumbra::app
