#include "scores/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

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

constexpr int kNameAttempts = 100;

std::string DirectoryOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string TemporaryNameFor(const std::string& name) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  return dir + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) +
         ".tmp";
}

// A new temporary file beside `name`; sets `path` and returns its descriptor, or -1.
int CreateTemporary(const std::string& name, FileOps& ops, std::string& path) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    path = TemporaryNameFor(name);
    const int fd = ops.Open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The old file's permission bits survive the replacement; a new file gets the usual ones.
void CopyPermissions(const std::string& name, int fd) {
  struct stat old_file {};
  if (::stat(name.c_str(), &old_file) == 0) ::fchmod(fd, old_file.st_mode & 07777);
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
bool FillTemporary(int fd, const std::string& name, std::string_view text, FileOps& ops) {
  CopyPermissions(name, fd);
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

}  // namespace

void ReplaceFileContent(const std::string& name, std::string_view text, FileOps& ops) {
  std::string temporary;
  const int fd = CreateTemporary(name, ops, temporary);
  if (fd < 0) RefuseCreate(name);
  if (!FillTemporary(fd, name, text, ops) || ops.Rename(temporary, name) != 0) {
    ops.Unlink(temporary);
    RefuseCreate(name);
  }
  FlushDirectory(DirectoryOf(name), ops);
}

}  // namespace zumbra::scores
