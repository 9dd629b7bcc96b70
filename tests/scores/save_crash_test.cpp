// A save killed at any point of its work leaves the old or the new table whole under the
// file's name, and the next save leaves no temporary file behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/file_replace.h"
#include "scores/high_score_list.h"
#include "work_dir.h"

namespace zumbra::scores {
namespace {

using testing::ReadBytes;
using testing::ScopedWorkDir;
using testing::WriteBytes;

using testing::kOldTable;
using testing::NewTable;
using testing::TableWithLeader;

// Counts the file-system calls of a save and, when told to, dies the hard way just before
// the call with that number: no clean-up, no unwinding, as a crash or a kill -9 would.
class KillingOps : public FileOps {
 public:
  explicit KillingOps(int kill_before = 0) : kill_before_(kill_before) {}
  int calls() const { return calls_; }

  int Open(const std::string& path, int flags, mode_t mode) override {
    Step();
    return FileOps::Open(path, flags, mode);
  }
  ssize_t Write(int fd, const char* data, std::size_t size) override {
    Step();
    // Half of it first, so that a kill can also fall in the middle of the text.
    const std::size_t half = size > 1 ? size / 2 : size;
    const ssize_t written = FileOps::Write(fd, data, half);
    Step();
    return written;
  }
  int Fsync(int fd) override {
    Step();
    return FileOps::Fsync(fd);
  }
  int Close(int fd) override {
    Step();
    return FileOps::Close(fd);
  }
  int Ftruncate(int fd, off_t length) override {
    Step();
    return FileOps::Ftruncate(fd, length);
  }
  int Rename(const std::string& from, const std::string& to) override {
    Step();
    return FileOps::Rename(from, to);
  }
  int Unlink(const std::string& path) override {
    Step();
    return FileOps::Unlink(path);
  }

 private:
  void Step() {
    if (++calls_ == kill_before_) ::kill(::getpid(), SIGKILL);
  }
  int kill_before_;
  int calls_ = 0;
};

// Runs a save of `table` in a child process that is killed before its call number
// `kill_before`; true when it was killed, false when it ran to its end.
bool SaveKilledBefore(const HighScoreList& table, int kill_before) {
  const pid_t child = ::fork();
  if (child == 0) {
    KillingOps ops(kill_before);
    try {
      table.SaveToFile(kHighScoreFileName, ops);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(SaveCrash, EveryPointOfASaveLeavesAWholeTableAndTheNextSaveCleansUp) {
  ScopedWorkDir dir;
  const HighScoreList new_table = NewTable();
  KillingOps counting;
  WriteBytes(kHighScoreFileName, kOldTable);
  new_table.SaveToFile(kHighScoreFileName, counting);
  ASSERT_GT(counting.calls(), 5);

  for (int kill_before = 1; kill_before <= counting.calls(); ++kill_before) {
    SCOPED_TRACE("killed before call " + std::to_string(kill_before));
    WriteBytes(kHighScoreFileName, kOldTable);
    ASSERT_TRUE(SaveKilledBefore(new_table, kill_before));
    const std::string left = ReadBytes(kHighScoreFileName);
    EXPECT_TRUE(left == kOldTable || left == new_table.Text()) << left;

    const HighScoreList next_table = TableWithLeader("NEXT");
    next_table.SaveToFile(kHighScoreFileName);
    EXPECT_EQ(ReadBytes(kHighScoreFileName), next_table.Text());
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{kHighScoreFileName});
  }
}

}  // namespace
}  // namespace zumbra::scores
