// A save that fails at any step (no room, a refused flush or rename, a directory that takes
// no new file) leaves the old table byte for byte as it was and nothing else behind.

#include "files/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "scores/high_score_list.h"
#include "support/errors.h"
#include "work_dir.h"

namespace zumbra::scores {
namespace {

using testing::ReadBytes;
using testing::ScopedWorkDir;
using testing::WriteBytes;

using testing::kOldTable;
using testing::NewTable;

// A disk that takes `room` bytes in all and then reports itself full.
class FullDiskOps : public FileOps {
 public:
  explicit FullDiskOps(std::size_t room) : room_(room) {}
  ssize_t Write(int fd, const char* data, std::size_t size) override {
    // Full means no room at all; while some is left, the write succeeds in part, as write() may.
    if (room_ == 0) {
      errno = ENOSPC;
      return -1;
    }
    // With room 20, a write of 50 bytes takes 20 and returns 20; only the next call fails with
    // ENOSPC. The caller thus meets a short write before the error.
    const std::size_t taken = std::min(size, room_);
    room_ -= taken;
    return FileOps::Write(fd, data, taken);
  }

 private:
  // Bytes still accepted, counted over all calls on this object; it cannot wrap below zero because
  // taken never exceeds it.
  std::size_t room_;
};

// Fails one named step with EIO.
class FailingStepOps : public FileOps {
 public:
  enum class Step { kOpen, kFsync, kClose, kRename };
  explicit FailingStepOps(Step step) : step_(step) {}
  int Open(const std::string& path, int flags, mode_t mode) override {
    // Each Open through this object fails, not just the first, and no file is touched.
    return step_ == Step::kOpen ? Fail() : FileOps::Open(path, flags, mode);
  }
  int Fsync(int fd) override { return step_ == Step::kFsync ? Fail() : FileOps::Fsync(fd); }
  int Close(int fd) override {
    // The descriptor is really closed before the failure is reported, so the test leaks none.
    const int result = FileOps::Close(fd);
    return step_ == Step::kClose ? Fail() : result;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return step_ == Step::kRename ? Fail() : FileOps::Rename(from, to);
  }

 private:
  static int Fail() {
    errno = EIO;
    return -1;
  }
  Step step_;
};

// Every write hands over one byte at a time, as a slow device may.
class TrickleOps : public FileOps {
 public:
  ssize_t Write(int fd, const char* data, std::size_t size) override {
    // Forces the caller to loop and advance by the returned count; a size of 0 must stay 0, or a
    // byte past the data would be written.
    return FileOps::Write(fd, data, size == 0 ? 0 : 1);
  }
};

// Saves through a FileOps that misbehaves, in a folder of its own, so that Entries() shows
// whatever a save left behind.
class FileReplaceTest : public ::testing::Test {
 protected:
  void ExpectRefusedAndUntouched(FileOps& ops) {
    WriteBytes(kHighScoreFileName, kOldTable);
    try {
      NewTable().SaveToFile(kHighScoreFileName, ops);
      // FAIL returns from the function, which is why this helper must be void; the checks below
      // are then skipped.
      FAIL() << "the failed save was not reported";
    } catch (const EInOutError& error) {
      // The message is the same whichever step failed; the errno behind it does not appear.
      EXPECT_STREQ(error.what(), "Cannot create file zuhigh.dat");
    }
    EXPECT_EQ(ReadBytes(kHighScoreFileName), kOldTable);
    // The table alone in the folder means that the temporary file is gone too.
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{kHighScoreFileName});
  }

  ScopedWorkDir dir_;
};

TEST_F(FileReplaceTest, DiskFullBeforeTheFirstByte) {
  FullDiskOps ops(0);
  ExpectRefusedAndUntouched(ops);
}

TEST_F(FileReplaceTest, DiskFullHalfWay) {
  FullDiskOps ops(20);
  ExpectRefusedAndUntouched(ops);
}

TEST_F(FileReplaceTest, DiskFullOneByteShort) {
  // The shortest possible loss: all but the last byte is written, so a save that overlooked the
  // final error would put a cut table in place.
  FullDiskOps ops(NewTable().Text().size() - 1);
  ExpectRefusedAndUntouched(ops);
}

TEST_F(FileReplaceTest, TemporaryFileCannotBeCreated) {
  FailingStepOps ops(FailingStepOps::Step::kOpen);
  ExpectRefusedAndUntouched(ops);
}

TEST_F(FileReplaceTest, FlushRefused) {
  FailingStepOps ops(FailingStepOps::Step::kFsync);
  ExpectRefusedAndUntouched(ops);
}

TEST_F(FileReplaceTest, CloseReportsALateWriteError) {
  // All bytes were accepted by then, yet the error must still stop the replacement.
  FailingStepOps ops(FailingStepOps::Step::kClose);
  ExpectRefusedAndUntouched(ops);
}

TEST_F(FileReplaceTest, RenameRefused) {
  // The new content is complete at this point, so it is the leftover temporary that matters here.
  FailingStepOps ops(FailingStepOps::Step::kRename);
  ExpectRefusedAndUntouched(ops);
}

TEST_F(FileReplaceTest, ADirectoryInThePlaceOfTheFileIsNotReplaced) {
  ::mkdir(kHighScoreFileName, 0755);
  EXPECT_THROW(NewTable().SaveToFile(kHighScoreFileName), EInOutError);
  EXPECT_TRUE(std::filesystem::is_directory(kHighScoreFileName));
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{kHighScoreFileName});
}

TEST_F(FileReplaceTest, ShortWritesAreCarriedOn) {
  TrickleOps ops;
  WriteBytes(kHighScoreFileName, kOldTable);
  NewTable().SaveToFile(kHighScoreFileName, ops);
  EXPECT_EQ(ReadBytes(kHighScoreFileName), NewTable().Text());
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{kHighScoreFileName});
}

TEST_F(FileReplaceTest, ReplacesTheWholeOldContent) {
  // The old file is longer by 1000 bytes than the old table, so any tail that survived would show.
  WriteBytes(kHighScoreFileName, kOldTable + std::string(1000, 'z'));
  NewTable().SaveToFile(kHighScoreFileName);
  EXPECT_EQ(ReadBytes(kHighScoreFileName), NewTable().Text());
}

TEST_F(FileReplaceTest, KeepsTheOldFilesPermissions) {
  WriteBytes(kHighScoreFileName, kOldTable);
  ::chmod(kHighScoreFileName, 0640);
  NewTable().SaveToFile(kHighScoreFileName);
  struct stat info {};
  ASSERT_EQ(::stat(kHighScoreFileName, &info), 0);
  // The mask 07777 drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FileReplaceTest, NewFileGetsTheUsualPermissions) {
  // The umask belongs to the whole process, so it is fixed for a known result, 0666 & ~022 = 0644,
  // and put back before the assertions, which may return early.
  const mode_t mask = ::umask(022);
  NewTable().SaveToFile(kHighScoreFileName);
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat(kHighScoreFileName, &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(FileReplaceTest, SavesIntoAnotherDirectoryByPath) {
  ::mkdir("sub", 0755);
  NewTable().SaveToFile("sub/zuhigh.dat");
  EXPECT_EQ(ReadBytes("sub/zuhigh.dat"), NewTable().Text());
  // The listing names only the top level, so it shows that no temporary was left beside "sub".
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"sub"});
}

}  // namespace
}  // namespace zumbra::scores
