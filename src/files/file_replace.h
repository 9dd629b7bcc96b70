#pragma once
// Replacing a file's whole content so that a crash, a full disk or a refused write never
// leaves it half written: the new text goes to a temporary file beside it, reaches the disk,
// and only then takes the old file's name.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace zumbra::scores {

// The file-system calls a replacement makes, one virtual per call so that a test can make any
// of them fail (a disk that fills up after N bytes, a rename that is refused). Each returns
// what its POSIX namesake returns and leaves errno set on failure.
class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual int Open(const std::string& path, int flags, mode_t mode);
  virtual ssize_t Write(int fd, const char* data, std::size_t size);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Ftruncate(int fd, off_t length);
  virtual int Rename(const std::string& from, const std::string& to);
  virtual int Unlink(const std::string& path);
};

// The calls as the system makes them.
FileOps& SystemFileOps();

// Makes `text` the whole content of the file `name`, keeping an existing file's permissions
// (and its owner where we may). A file we may not write is refused, not replaced. In a folder
// that takes no new file, a writable file is rewritten in place instead. On any failure the
// old file (or its absence) stays as it was, no temporary file is left, and EInOutError
// "Cannot create file <name>" is thrown. Temporary files that crashed saves left behind are
// removed on the way.
void ReplaceFileContent(const std::string& name, std::string_view text, FileOps& ops);

}  // namespace zumbra::scores
