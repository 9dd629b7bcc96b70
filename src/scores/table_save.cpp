#include "scores/table_save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "scores/placement.h"
#include "files/temporary_files.h"

namespace zumbra::scores {
namespace {

// Holds the lock of the table's folder, not of the table: a save gives the table a new file,
// and a lock on the old one would no longer keep out a save that opened the new one. A
// folder we cannot open or a file system without locks leaves the save unlocked, as before.
class FolderLock {
 public:
  explicit FolderLock(const std::string& dir)
      : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // drops the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

}  // namespace

HighScoreList SaveTable(const std::string& name, const HighScoreList& shown,
                        const std::optional<NewRow>& row, bool start_over) {
  const FolderLock lock(DirectoryOf(name));
  HighScoreList table = shown;
  if (!start_over && FileExists(name)) {
    table.LoadFromFile(name);
    if (row) PlaceNamedScore(table, row->score, row->name_line);
  }
  table.SaveToFile(name);
  return table;
}

}  // namespace zumbra::scores
