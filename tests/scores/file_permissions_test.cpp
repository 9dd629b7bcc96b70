// A save respects the file system's word: a table we may not write is refused and kept as it
// was, a writable table in a folder that takes no new file is still saved, a replaced table
// keeps its mode and owner, and temporary files left by crashed saves do not stay.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "files/file_replace.h"
#include "scores/high_score_list.h"
#include "support/errors.h"
#include "support/unprivileged.h"
#include "work_dir.h"

namespace zumbra::scores {
namespace {

using testing::ReadBytes;
using testing::ScopedWorkDir;
using testing::WriteBytes;
using zumbra::testing::GiveToUnprivilegedUser;
using zumbra::testing::NoUnprivilegedUser;
using zumbra::testing::RunUnprivileged;

using testing::kOldTable;
using testing::NewTable;

// Saves the new table; the empty text when it was saved, else the error's message.
std::string SaveNewTable() {
  try {
    NewTable().SaveToFile(kHighScoreFileName);
    return {};
  } catch (const EInOutError& error) {
    return error.what();
  }
}

struct stat StatOf(const std::string& name) {
  struct stat info {};
  ::stat(name.c_str(), &info);
  return info;
}

class FilePermissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto why = NoUnprivilegedUser()) GTEST_SKIP() << *why;
    ASSERT_TRUE(GiveToUnprivilegedUser(dir_.path()));
  }

  // The old table, written as the unprivileged user's own file of the given mode.
  void WriteOldTable(mode_t mode) {
    WriteBytes(kHighScoreFileName, kOldTable);
    ASSERT_TRUE(GiveToUnprivilegedUser(kHighScoreFileName));
    ASSERT_EQ(::chmod(kHighScoreFileName, mode), 0);
  }

  ScopedWorkDir dir_;
};

TEST_F(FilePermissionsTest, AReadOnlyTableIsRefusedAndKept) {
  WriteOldTable(0444);
  const struct stat before = StatOf(kHighScoreFileName);
  const std::string result = RunUnprivileged([] {
    const std::string message = SaveNewTable();
    return message == "Cannot create file zuhigh.dat" ? std::string() : "saved: " + message;
  });
  EXPECT_EQ(result, "");
  EXPECT_EQ(ReadBytes(kHighScoreFileName), kOldTable);
  const struct stat after = StatOf(kHighScoreFileName);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0444u);
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{kHighScoreFileName});
}

TEST_F(FilePermissionsTest, ATableOfAnotherUserReadableToUsIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user here";
  WriteBytes(kHighScoreFileName, kOldTable);  // root's, mode 0644 under the usual umask
  ASSERT_EQ(::chmod(kHighScoreFileName, 0644), 0);
  EXPECT_EQ(RunUnprivileged(
                [] { return SaveNewTable() == "Cannot create file zuhigh.dat" ? "" : "saved"; }),
            "");
  EXPECT_EQ(ReadBytes(kHighScoreFileName), kOldTable);
  EXPECT_EQ(StatOf(kHighScoreFileName).st_uid, 0u);
}

TEST_F(FilePermissionsTest, AWritableTableInAReadOnlyFolderIsRewrittenInPlace) {
  WriteOldTable(0640);
  const ino_t inode = StatOf(kHighScoreFileName).st_ino;
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
  EXPECT_EQ(RunUnprivileged([] { return SaveNewTable(); }), "");
  EXPECT_EQ(ReadBytes(kHighScoreFileName), NewTable().Text());
  EXPECT_EQ(StatOf(kHighScoreFileName).st_ino, inode);
  EXPECT_EQ(StatOf(kHighScoreFileName).st_mode & 07777, 0640u);
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{kHighScoreFileName});
}

TEST_F(FilePermissionsTest, AShorterTableRewrittenInPlaceLeavesNoOldTail) {
  WriteBytes(kHighScoreFileName, kOldTable + std::string(500, 'z'));
  ASSERT_TRUE(GiveToUnprivilegedUser(kHighScoreFileName));
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
  EXPECT_EQ(RunUnprivileged([] { return SaveNewTable(); }), "");
  EXPECT_EQ(ReadBytes(kHighScoreFileName), NewTable().Text());
}

// A full disk: a file may be overwritten but not grow.
class FullDiskOps : public FileOps {
 public:
  ssize_t Write(int fd, const char* data, std::size_t size) override {
    struct stat info {};
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    const off_t room = ::fstat(fd, &info) == 0 && at >= 0 ? info.st_size - at : 0;
    if (room <= 0) {
      errno = ENOSPC;
      return -1;
    }
    return FileOps::Write(fd, data, std::min(size, static_cast<std::size_t>(room)));
  }
};

TEST_F(FilePermissionsTest, ARewriteInPlaceThatFailsHalfWayPutsTheOldTableBack) {
  WriteOldTable(0644);
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
  EXPECT_EQ(RunUnprivileged([] {
              HighScoreList longer = NewTable();
              longer.SetLines(1, std::string(200, 'L'));
              FullDiskOps ops;
              try {
                longer.SaveToFile(kHighScoreFileName, ops);
              } catch (const EInOutError& error) {
                return std::string(error.what()) == "Cannot create file zuhigh.dat" ? ""
                                                                                    : "other error";
              }
              return "saved";
            }),
            "");
  EXPECT_EQ(ReadBytes(kHighScoreFileName), kOldTable);
}

TEST_F(FilePermissionsTest, NoNewTableIsMadeInAReadOnlyFolder) {
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
  EXPECT_EQ(RunUnprivileged(
                [] { return SaveNewTable() == "Cannot create file zuhigh.dat" ? "" : "saved"; }),
            "");
  EXPECT_TRUE(dir_.Entries().empty());
}

TEST_F(FilePermissionsTest, AReplacedTableKeepsItsModeAndOwner) {
  WriteOldTable(0604);
  const struct stat before = StatOf(kHighScoreFileName);
  ASSERT_EQ(SaveNewTable(), "");  // by ourselves, who may hand the file back (as root)
  const struct stat after = StatOf(kHighScoreFileName);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not rewritten";
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
}

// Temporary files need no special rights; the fixture's folder serves them as well.
class StaleTemporaryTest : public ::testing::Test {
 protected:
  ScopedWorkDir dir_;
};

TEST_F(StaleTemporaryTest, TemporariesOfCrashedSavesGoAtTheNextSave) {
  WriteBytes(".zuhigh.dat.4242.0.tmp", "half a ta");
  WriteBytes(".zuhigh.dat.1.17.tmp", kOldTable);
  WriteBytes(kHighScoreFileName, kOldTable);
  ASSERT_EQ(SaveNewTable(), "");
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{kHighScoreFileName});
  EXPECT_EQ(ReadBytes(kHighScoreFileName), NewTable().Text());
}

TEST_F(StaleTemporaryTest, ATemporaryHeldByARunningSaveAndOtherFilesStay) {
  const std::vector<std::string> kept = {".other.dat.1.0.tmp", ".zuhigh.dat.12.0.tmp",
                                         ".zuhigh.dat.x.0.tmp", "zuhigh.dat.1.0.tmp"};
  for (const std::string& name : kept) WriteBytes(name, "keep");
  // Held the way a save in another process holds its own.
  const int held = ::open(".zuhigh.dat.12.0.tmp", O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ASSERT_EQ(SaveNewTable(), "");
  ::close(held);
  std::vector<std::string> expected = kept;
  expected.push_back(kHighScoreFileName);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir_.Entries(), expected);
}

}  // namespace
}  // namespace zumbra::scores
