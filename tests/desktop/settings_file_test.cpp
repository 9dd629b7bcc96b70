// Whatever lies at zumbra.ini, loading the settings never waits and saving never puts a file
// in place of anything but a regular file; without a home folder nothing is written at all.

#include "desktop/files/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "desktop/files/player_settings.h"

namespace zumbra::app {
namespace {

namespace fs = std::filesystem;

const PlayerSettings kChosen{false, true, 3, true, {}, {}};

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int LinesIn(const std::string& text) {
  int lines = 0;
  for (const char c : text) lines += c == '\n';
  return lines;
}

// The settings folder moved into a throwaway one, as the other settings tests do. A load that
// waited on a FIFO would never return: the alarm ends the test process instead.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_.path());
    ASSERT_TRUE(QDir(folder_.path()).mkpath("zumbra"));
    ::alarm(20);
  }
  void TearDown() override { ::alarm(0); }

  fs::path Root() const { return folder_.path().toStdString(); }
  fs::path Ini() const { return Root() / "zumbra" / "zumbra.ini"; }

  // Saves kChosen and returns what the save said on stderr.
  static std::string SaveAndCaptureStderr() {
    ::testing::internal::CaptureStderr();
    SavePlayerSettings(kChosen);
    return ::testing::internal::GetCapturedStderr();
  }

  // Loads the settings, keeping what the load said on stderr in `said`.
  static PlayerSettings LoadAndCaptureStderr(std::string& said) {
    ::testing::internal::CaptureStderr();
    const PlayerSettings settings = LoadPlayerSettings();
    said = ::testing::internal::GetCapturedStderr();
    return settings;
  }

  QTemporaryDir folder_;
};

TEST_F(SettingsFileTest, ALinkToARegularFileHasThatFileWrittenAndStaysALink) {
  const fs::path target = Root() / "elsewhere.ini";
  std::ofstream(target) << "[General]\nzoom=2\n";
  fs::create_symlink(target, Ini());
  EXPECT_EQ(SaveAndCaptureStderr(), "");
  EXPECT_TRUE(fs::is_symlink(Ini()));
  EXPECT_EQ(fs::read_symlink(Ini()), target);
  EXPECT_EQ(ReadText(target), SettingsText(kChosen));
  EXPECT_EQ(LoadPlayerSettings(), kChosen);
}

// Links whose targets a save must leave as they are, each made by the case itself.
struct LeftAlone {
  const char* name;
  fs::path (*make_target)(const fs::path& root);  // what the link points to
  fs::file_type kind;                             // what the target is before and after
  int load_lines;  // what loading says on stderr: a line for a target that is there
};

const LeftAlone kLeftAlone[] = {
    {"LinkToAFifo",
     [](const fs::path& root) {
       ::mkfifo((root / "fifo").c_str(), 0644);
       return root / "fifo";
     },
     fs::file_type::fifo, 1},
    {"LinkToADevice", [](const fs::path&) { return fs::path("/dev/null"); },
     fs::file_type::character, 1},
    {"DanglingLink", [](const fs::path& root) { return root / "missing.ini"; },
     fs::file_type::not_found, 0},
};

void PrintTo(const LeftAlone& c, std::ostream* out) {
  *out << c.name;
}

class LeftAloneTest : public SettingsFileTest, public ::testing::WithParamInterface<LeftAlone> {};

TEST_P(LeftAloneTest, IsNotWrittenAndSaysSoOnce) {
  const fs::path target = GetParam().make_target(Root());
  fs::create_symlink(target, Ini());
  std::string loading_said;
  EXPECT_EQ(LoadAndCaptureStderr(loading_said), PlayerSettings{});
  EXPECT_EQ(LinesIn(loading_said), GetParam().load_lines) << loading_said;
  const std::string said = SaveAndCaptureStderr();
  EXPECT_EQ(LinesIn(said), 1) << said;
  EXPECT_TRUE(said.starts_with("zumbra: settings not saved: ")) << said;
  EXPECT_TRUE(fs::is_symlink(Ini()));
  EXPECT_EQ(fs::read_symlink(Ini()), target);
  EXPECT_EQ(fs::status(target).type(), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Targets, LeftAloneTest, ::testing::ValuesIn(kLeftAlone),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, AFifoInPlaceReadsAsTheDefaultsAtOnceAndIsNotReplaced) {
  ASSERT_EQ(::mkfifo(Ini().c_str(), 0644), 0);
  std::string said;
  EXPECT_EQ(LoadAndCaptureStderr(said), PlayerSettings{});
  EXPECT_EQ(said, "zumbra: settings not read: " + Ini().string() + " is not a regular file\n");
  EXPECT_EQ(LinesIn(SaveAndCaptureStderr()), 1);
  EXPECT_TRUE(fs::is_fifo(Ini()));
}

TEST_F(SettingsFileTest, AFileOverTheLimitReadsAsTheDefaults) {
  std::ofstream(Ini()) << "[General]\nzoom=2\n" << std::string(kMaxSettingsBytes, ';') << "\n";
  EXPECT_EQ(LoadPlayerSettings(), PlayerSettings{});
}

// The environment without a usable home folder; the settings folder Qt was given stays empty.
struct NoHome {
  const char* name;
  const char* home;  // nullptr: unset
  const char* xdg_config_home;
};

const NoHome kNoHome[] = {
    {"HomeUnset", nullptr, nullptr},
    {"HomeEmpty", "", nullptr},
    {"HomeRelative", "relative/home", nullptr},
    {"HomeUnsetXdgEmpty", nullptr, ""},
    {"XdgRelative", "/home/player", "relative/config"},
};

void PrintTo(const NoHome& c, std::ostream* out) {
  *out << c.name;
}

void SetOrUnset(const char* variable, const char* value) {
  if (value != nullptr) {
    ::setenv(variable, value, 1);
  } else {
    ::unsetenv(variable);
  }
}

class NoHomeTest : public SettingsFileTest, public ::testing::WithParamInterface<NoHome> {
 protected:
  void SetUp() override {
    SettingsFileTest::SetUp();
    saved_home_ = Variable("HOME");
    saved_xdg_ = Variable("XDG_CONFIG_HOME");
    previous_folder_ = fs::current_path();
    fs::create_directory(Root() / "current");
    fs::current_path(Root() / "current");
    SetOrUnset("HOME", GetParam().home);
    SetOrUnset("XDG_CONFIG_HOME", GetParam().xdg_config_home);
  }
  void TearDown() override {
    SetOrUnset("HOME", saved_home_ ? saved_home_->c_str() : nullptr);
    SetOrUnset("XDG_CONFIG_HOME", saved_xdg_ ? saved_xdg_->c_str() : nullptr);
    fs::current_path(previous_folder_);
    SettingsFileTest::TearDown();
  }

 private:
  static std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }

  std::optional<std::string> saved_home_;
  std::optional<std::string> saved_xdg_;
  fs::path previous_folder_;
};

TEST_P(NoHomeTest, NothingIsWrittenAndTheSaveSaysSoOnce) {
  const std::string said = SaveAndCaptureStderr();
  EXPECT_EQ(LinesIn(said), 1) << said;
  EXPECT_TRUE(fs::is_empty(Root() / "zumbra"));
  EXPECT_TRUE(fs::is_empty(Root() / "current"));
  EXPECT_FALSE(fs::exists("/.config/zumbra/zumbra.ini"));
  EXPECT_EQ(LoadPlayerSettings(), PlayerSettings{});
}

INSTANTIATE_TEST_SUITE_P(Environments, NoHomeTest, ::testing::ValuesIn(kNoHome),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts Qt's own reading took as these settings, or as damaged (nothing).
struct Reading {
  const char* name;
  const char* text;
  std::optional<PlayerSettings> settings;
};

const Reading kReadings[] = {
    {"WhatTheProgramWrites", "[General]\nfull_screen=true\nmusic=true\nsound=false\nzoom=3\n",
     kChosen},
    {"CommentsQuotesAndSpaces",
     "; mine\n[ general ]\nsound = \"false\" ; off\nzoom=+3\nfull_screen=true\n", kChosen},
    {"ByteOrderMarkAndCrLf", "\xef\xbb\xbfsound=false\r\nzoom=03\r\nfull_screen=true\r\n", kChosen},
    {"OtherSectionsAndKeysAreNotOurs", "[Other]\nsound=maybe\n[General]\nSOUND=x\na/b=c\n=x\n",
     PlayerSettings{}},
    {"TheLastOfTwoCounts", "[General]\nzoom=2\nzoom=3\nsound=false\nfull_screen=true\n", kChosen},
    {"ALineWithoutEqualsIsDamage", "#x\n[General]\nzoom=3\n", std::nullopt},
    {"ANegativeZoomIsDamage", "[General]\nzoom=-2\n", std::nullopt},
    {"AnEmptySwitchIsDamage", "[General]\nsound=\n", std::nullopt},
    {"TheBoardAsWritten",
     "[General]\nboard_address=http://h:8080\nboard_name=A%3B%20%22b%22\nboard_send=true\n",
     PlayerSettings{true, true, 1, false, {"http://h:8080", "A; \"b\"", true}, ""}},
    {"AnEscapeCutShortIsDamage", "[General]\nboard_name=A%4\n", std::nullopt},
    {"AnEscapeOfNoHexIsDamage", "[General]\nscore_name=%zz\n", std::nullopt},
    {"ABoardSendThatIsNoSwitchIsDamage", "[General]\nboard_send=yes\n", std::nullopt},
};

// Names and addresses come back byte for byte, whatever characters the INI text gives a
// meaning to, and a value over its limit is no value the program wrote.
TEST(BoardSettingsText, KeepsEveryByteOfTheTexts) {
  PlayerSettings chosen;
  chosen.board = {"http://h:1/x;y", " ;\"[a]=b\"\r\n%\xc3\xa9 ", true};
  chosen.score_name = "\tZ\x01";
  EXPECT_EQ(ParseSettingsText(SettingsText(chosen)), chosen);
  chosen.board.name = std::string(kMaxBoardNameBytes + 1, 'n');
  EXPECT_EQ(ParseSettingsText(SettingsText(chosen)), std::nullopt);
}

void PrintTo(const Reading& c, std::ostream* out) {
  *out << c.name;
}

class ReadingTest : public ::testing::TestWithParam<Reading> {};

TEST_P(ReadingTest, GivesWhatQtGave) {
  EXPECT_EQ(ParseSettingsText(GetParam().text), GetParam().settings);
}

INSTANTIATE_TEST_SUITE_P(Texts, ReadingTest, ::testing::ValuesIn(kReadings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zumbra::app
