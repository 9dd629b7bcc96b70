// A build or portable folder keeps the table beside the program; an installed program reads
// its data from the install and writes only into the user's own data folder; the settings
// have a folder only where the environment names an absolute one.

#include "desktop/files/user_folders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace zumbra::app {
namespace {

namespace fs = std::filesystem;

// A throwaway root with the environment the folder rules read, restored afterwards.
class FolderFixture : public ::testing::Test {
 protected:
  // Both variables are saved before either is changed, so TearDown can put the real ones back.
  // root_/home is named but not created, which lets a test tell whether the code under test made
  // it.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zumbra-folders-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place and returns that same buffer, so the pattern has to
    // be a writable string.
    root_ = ::mkdtemp(pattern.data());
    SaveVariable("HOME", saved_home_);
    SaveVariable("XDG_DATA_HOME", saved_xdg_);
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
  }
  void TearDown() override {
    RestoreVariable("HOME", saved_home_);
    RestoreVariable("XDG_DATA_HOME", saved_xdg_);
    std::error_code ignored;
    // A test may have taken the owner's write permission from root_/games, and without it the
    // entries inside could not be deleted. Most tests have no such folder, so the error is
    // ignored.
    fs::permissions(root_ / "games", fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }

  static void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the one-byte file is on disk
    // when Touch returns.
    std::ofstream(file) << "x";
  }
  // An install under root_/usr: programs in games/, data where the install puts it.
  fs::path MakeInstall() {
    const fs::path games = root_ / "usr" / "games";
    Touch(games / "zumbra");
    // The constant is joined to games/ and the result normalised, so that it names
    // root_/usr/share/games/zumbra directly, the folder FindDataFolder is expected to return.
    Touch((games / kInstalledDataFolder / "zusnd1.wav").lexically_normal());
    return games;
  }

  fs::path root_;

 private:
  // Keeps an unset variable apart from one set to an empty string, since the two are restored
  // differently.
  struct Saved {
    bool set = false;
    std::string value;
  };
  static void SaveVariable(const char* name, Saved& saved) {
    const char* value = std::getenv(name);
    saved.set = value != nullptr;
    // The text is copied because a later setenv may invalidate the pointer from getenv; a null
    // pointer must not be assigned to a string.
    if (value) saved.value = value;
  }
  static void RestoreVariable(const char* name, const Saved& saved) {
    if (saved.set) {
      ::setenv(name, saved.value.c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  Saved saved_home_;
  Saved saved_xdg_;
};

TEST_F(FolderFixture, DataBesideTheProgramWins) {
  const fs::path build = root_ / "build" / "bin";
  Touch(build / "zusnd1.wav");
  EXPECT_EQ(FindDataFolder(build), build);
}

TEST_F(FolderFixture, InstalledDataIsFoundFromTheProgramsFolder) {
  const fs::path games = MakeInstall();
  EXPECT_EQ(FindDataFolder(games), root_ / "usr" / "share" / "games" / "zumbra");
}

TEST_F(FolderFixture, WithoutDataAnywhereTheProgramsFolderIsUsed) {
  const fs::path lonely = root_ / "lonely";
  fs::create_directories(lonely);
  EXPECT_EQ(FindDataFolder(lonely), lonely);
}

// An empty or relative XDG_DATA_HOME counts as unset: "relative/data" with "/home/p" gives
// /home/p/.local/share/zumbra. If HOME is not absolute either, there is no folder.
TEST(UserDataFolder, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"/x/data", "/home/p", fs::path("/x/data/zumbra")},
      {nullptr, "/home/p", fs::path("/home/p/.local/share/zumbra")},
      {"", "/home/p", fs::path("/home/p/.local/share/zumbra")},
      {"relative/data", "/home/p", fs::path("/home/p/.local/share/zumbra")},
      {nullptr, "relative", std::nullopt},
      {nullptr, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UserDataFolder(c.xdg, c.home), c.expected)
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)")
        << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

// Unlike the data folder rule, a relative XDG_CONFIG_HOME does not fall back to HOME:
// "relative/config" with "/home/p" gives false. An empty one does fall back.
TEST(HasConfigHome, XdgConfigHomeWhenSetElseHomeAndAbsoluteEither) {
  struct Case {
    const char* xdg;
    const char* home;
    bool known;
  };
  const Case cases[] = {
      {"/x/config", nullptr, true},
      {nullptr, "/home/p", true},
      {"", "/home/p", true},
      {"relative/config", "/home/p", false},  // Qt would take it, from the current folder
      {nullptr, "relative", false},
      {nullptr, "", false},
      {nullptr, nullptr, false},
      {"", nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasConfigHome(c.xdg, c.home), c.known)
        << "XDG_CONFIG_HOME=" << (c.xdg ? c.xdg : "(unset)")
        << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

// Data in an install rules the program's folder out whatever can be written; otherwise a writable
// folder or a writable table is enough. A failure prints the three facts as digits, such as 001
// for the second case.
TEST(KeepTableBesideProgram, OnlyOutsideAnInstallAndWhereItCanBeWritten) {
  struct Case {
    FolderFacts facts;
    bool beside;
  };
  const Case cases[] = {
      {{false, true, false}, true},    // a build folder
      {{false, false, true}, true},    // a read-only portable folder with its own table
      {{false, false, false}, false},  // a read-only folder without a table
      {{true, true, true}, false},     // an install, even one its user could write into
      {{true, false, false}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeepTableBesideProgram(c.facts), c.beside)
        << c.facts.data_in_install << c.facts.folder_writable << c.facts.table_writable;
  }
}

TEST_F(FolderFixture, BuildFolderKeepsTheTableBesideTheProgram) {
  const fs::path build = root_ / "build" / "bin";
  Touch(build / "zusnd1.wav");
  EXPECT_EQ(ChooseWorkFolder(build, FindDataFolder(build)), build);
  // SetUp did not make this folder, so its absence shows that choosing the build folder created
  // nothing under HOME.
  EXPECT_FALSE(fs::exists(root_ / "home"));
}

TEST_F(FolderFixture, InstalledProgramMakesAndUsesTheUsersDataFolder) {
  const fs::path games = MakeInstall();
  EXPECT_EQ(ChooseWorkFolder(games, FindDataFolder(games)),
            root_ / "home" / ".local" / "share" / "zumbra");
  EXPECT_TRUE(fs::is_directory(root_ / "home" / ".local" / "share" / "zumbra"));
}

TEST_F(FolderFixture, InstalledProgramHonoursXdgDataHome) {
  const fs::path games = MakeInstall();
  ::setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
  EXPECT_EQ(ChooseWorkFolder(games, FindDataFolder(games)), root_ / "xdg" / "zumbra");
}

// No folder can be made beneath a regular file, so root_/blocked/zumbra fails even for root. HOME
// is still usable here, yet the result is the program's folder and not the one under HOME.
TEST_F(FolderFixture, UnmakeableUserFolderFallsBackToTheProgramsFolder) {
  const fs::path games = MakeInstall();
  Touch(root_ / "blocked");  // a file where the data folder's parent should be
  ::setenv("XDG_DATA_HOME", (root_ / "blocked").c_str(), 1);
  EXPECT_EQ(ChooseWorkFolder(games, FindDataFolder(games)), games);
}

TEST_F(FolderFixture, ReadOnlyPortableFolderWithoutTableUsesTheUsersFolder) {
  // Permission bits do not stop root from writing, so the folder would not be read-only for it.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  // The name must stay "games", because TearDown gives write permission back to that path alone.
  const fs::path portable = root_ / "games";
  Touch(portable / "zusnd1.wav");
  // This comes after Touch, which could not add files to a read-only folder. Read and search
  // permission stay, so the data is still found.
  fs::permissions(portable, fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(ChooseWorkFolder(portable, FindDataFolder(portable)),
            root_ / "home" / ".local" / "share" / "zumbra");
}

TEST_F(FolderFixture, ReadOnlyPortableFolderWithWritableTableKeepsIt) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  const fs::path portable = root_ / "games";
  Touch(portable / "zusnd1.wav");
  // Writing to an existing file needs permission on the file, not on its folder, so this table
  // stays writable after the folder is locked. That is the one difference from the test above.
  Touch(portable / "zuhigh.dat");
  fs::permissions(portable, fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(ChooseWorkFolder(portable, FindDataFolder(portable)), portable);
}

}  // namespace
}  // namespace zumbra::app
