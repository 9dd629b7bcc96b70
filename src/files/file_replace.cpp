#include "files/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "files/temporary_files.h"
#include "support/errors.h"

namespace zumbra::scores {

int FileOps::Open(const std::string& path, int flags, mode_t mode) {
  return ::open(path.c_str(), flags, mode);
}
ssize_t FileOps::Write(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}
int FileOps::Fsync(int fd) {
  return ::fsync(fd);
}
int FileOps::Close(int fd) {
  return ::close(fd);
}
int FileOps::Ftruncate(int fd, off_t length) {
  return ::ftruncate(fd, length);
}
int FileOps::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}
int FileOps::Unlink(const std::string& path) {
  return ::unlink(path.c_str());
}

FileOps& SystemFileOps() {
  static FileOps ops;
  return ops;
}

namespace {

// What the target holds before a replacement.
struct Target {
  bool present = false;  // a regular file we may write
  bool refused = false;  // a file we may not write: the save must fail
  struct stat info {};   // of the present file
};

// Opening for writing, without truncating, asks the system itself whether we may write the
// file; O_NONBLOCK keeps a FIFO from waiting for a reader. Anything that is not a regular
// file is left for the rename to decide on, as before.
Target ProbeTarget(const std::string& name, FileOps& ops) {
  Target target;
  const int fd = ops.Open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) {
    target.refused = errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY;
    return target;
  }
  target.present = ::fstat(fd, &target.info) == 0 && S_ISREG(target.info.st_mode);
  ops.Close(fd);
  return target;
}

// The old file's owner (where we may give it) and permission bits survive the replacement;
// a new file gets the usual ones. The owner goes first, since a change of owner clears the
// set-id bits.
void CopyOwnerAndMode(const Target& target, int fd) {
  if (!target.present) return;
  if (target.info.st_uid != ::geteuid() || target.info.st_gid != ::getegid()) {
    // Only root may give a file away; for anyone else the new file stays the saver's.
    const int ignored = ::fchown(fd, target.info.st_uid, target.info.st_gid);
    static_cast<void>(ignored);
  }
  ::fchmod(fd, target.info.st_mode & 07777);
}

bool WriteAll(int fd, std::string_view text, FileOps& ops) {
  while (!text.empty()) {
    const ssize_t written = ops.Write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Writes and flushes the temporary file and closes it; false when any step failed.
bool FillTemporary(int fd, const Target& target, std::string_view text, FileOps& ops) {
  CopyOwnerAndMode(target, fd);
  const bool filled = WriteAll(fd, text, ops) && ops.Fsync(fd) == 0;
  const bool closed = ops.Close(fd) == 0;
  return filled && closed;
}

// Makes the rename itself durable. Its failure is not reported: the new table already
// carries the name, and saying the file could not be created would be false.
void FlushDirectory(const std::string& dir, FileOps& ops) {
  const int fd = ops.Open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  ops.Fsync(fd);
  ops.Close(fd);
}

[[noreturn]] void RefuseCreate(const std::string& name) {
  throw EInOutError("Cannot create file " + name);
}

// Larger old files are rewritten without a copy to put back.
constexpr off_t kLargestKeptContent = 1 << 20;

// The old content, kept so that a rewrite in place that fails half way can put it back;
// nothing when it cannot be read whole.
std::optional<std::string> ReadOldContent(const std::string& name, off_t size) {
  if (size > kLargestKeptContent) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (filled != bytes.size()) return std::nullopt;
  return bytes;
}

// Makes `text` the file's whole content through the file itself: written from its start,
// cut to length and flushed. False when any step failed.
bool WriteInPlace(const std::string& name, std::string_view text, FileOps& ops) {
  const int fd = ops.Open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, text, ops) &&
                       ops.Ftruncate(fd, static_cast<off_t>(text.size())) == 0 &&
                       ops.Fsync(fd) == 0;
  const bool closed = ops.Close(fd) == 0;
  return written && closed;
}

// For a writable file in a folder that takes no new file. Not safe against a crash, but the
// only way such a table can be saved at all; a write that fails puts the old bytes back.
void RewriteInPlace(const std::string& name, const Target& target, std::string_view text,
                    FileOps& ops) {
  const std::optional<std::string> old_content = ReadOldContent(name, target.info.st_size);
  if (WriteInPlace(name, text, ops)) return;
  if (old_content) WriteInPlace(name, *old_content, ops);
  RefuseCreate(name);
}

}  // namespace

void ReplaceFileContent(const std::string& name, std::string_view text, FileOps& ops) {
  const Target target = ProbeTarget(name, ops);
  if (target.refused) RefuseCreate(name);
  RemoveStaleTemporaries(name);
  std::string temporary;
  const int fd = CreateTemporary(name, ops, temporary);
  if (fd < 0) {
    if (target.present && (errno == EACCES || errno == EPERM)) {
      RewriteInPlace(name, target, text, ops);
      return;
    }
    RefuseCreate(name);
  }
  if (!FillTemporary(fd, target, text, ops) || ops.Rename(temporary, name) != 0) {
    ops.Unlink(temporary);
    RefuseCreate(name);
  }
  FlushDirectory(DirectoryOf(name), ops);
}

}  // namespace zumbra::scores
