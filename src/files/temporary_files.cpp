#include "files/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string_view>

namespace zumbra::scores {
namespace {

constexpr int kNameAttempts = 100;

std::string BaseOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string TemporaryNameFor(const std::string& name) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  return dir + "." + BaseOf(name) + "." + std::to_string(::getpid()) + "." +
         std::to_string(counter++) + ".tmp";
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The base of ".<base>.<digits>.<digits>.tmp"; nothing for any other name.
std::optional<std::string_view> TemporaryBase(std::string_view entry) {
  constexpr std::string_view kSuffix = ".tmp";
  if (!entry.starts_with('.') || !entry.ends_with(kSuffix)) return std::nullopt;
  entry.remove_suffix(kSuffix.size());
  for (int number = 0; number < 2; ++number) {  // the counter, then the process id
    const std::size_t dot = entry.rfind('.');
    if (dot == std::string_view::npos || !AllDigits(entry.substr(dot + 1))) return std::nullopt;
    entry = entry.substr(0, dot);
  }
  if (entry.size() < 2) return std::nullopt;  // no base after the leading dot
  return entry.substr(1);
}

// A temporary file of `base`, or of any base when it is empty.
bool IsTemporaryOf(std::string_view entry, const std::string& base) {
  const std::optional<std::string_view> found = TemporaryBase(entry);
  return found && (base.empty() || *found == base);
}

// True while `path` still names the file open as fd.
bool StillNamed(const std::string& path, int fd) {
  struct stat named {
  }, open{};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Takes the lock of a new temporary file. A clean-up may have caught the file between its
// creation and this lock and removed it; the caller then tries another name.
bool LockNewTemporary(const std::string& path, int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // A file system without locks: nothing is ever removed from it by a clean-up.
    if (errno != EWOULDBLOCK) return true;
    return false;
  }
  return StillNamed(path, fd);
}

// Removes one temporary file when no save holds it.
void RemoveIfStale(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      StillNamed(path, fd)) {
    ::unlink(path.c_str());
  }
  ::close(fd);
}

// Removes the stale temporary files of `base` (of any base when it is empty) in `dir`.
void RemoveStaleIn(const std::string& dir, const std::string& base) {
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    if (IsTemporaryOf(entry->d_name, base)) RemoveIfStale(dir + "/" + entry->d_name);
  }
  ::closedir(listing);
}

}  // namespace

std::string DirectoryOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

int CreateTemporary(const std::string& name, FileOps& ops, std::string& path) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    path = TemporaryNameFor(name);
    const int fd = ops.Open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0 || LockNewTemporary(path, fd)) return fd;
    ops.Close(fd);
  }
  errno = EEXIST;
  return -1;
}

void RemoveStaleTemporaries(const std::string& name) {
  RemoveStaleIn(DirectoryOf(name), BaseOf(name));
}

void RemoveAllStaleTemporaries(const std::string& dir) {
  RemoveStaleIn(dir, "");
}

}  // namespace zumbra::scores
