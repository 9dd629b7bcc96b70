#include "daily.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "crypto.h"

namespace zumbra::board {

namespace {

constexpr std::size_t kSecretBytes = 32;
constexpr std::int64_t kDaySeconds = 24 * 60 * 60;
// The game's clock ticks ten times a second.
constexpr std::int64_t kTicksPerSecond = 10;
// Yesterday's swarm is taken this long after midnight, for a game played to the end of its
// day and sent late; no longer, since a program's ticks cost it nothing and a game's length
// cannot show when it began.
constexpr std::int64_t kLateSeconds = 60 * 60;

std::string Format(std::int64_t unix_seconds, const char* format) {
  const std::time_t time = static_cast<std::time_t>(unix_seconds);
  std::tm parts{};
  // gmtime_r fills the caller's struct, where gmtime would share one between threads. The buffer
  // leaves room for 31 characters; a date and time takes 20.
  gmtime_r(&time, &parts);
  char text[32];
  std::strftime(text, sizeof text, format, &parts);
  return text;
}

std::uint64_t Word(const std::vector<std::uint8_t>& bytes, std::size_t from) {
  std::uint64_t word = 0;
  // Highest byte first, whatever the machine's own order: six zeros, 1 and 2 give 258. The caller
  // must have 8 bytes from `from` on.
  for (std::size_t i = from; i < from + 8; ++i) word = word << 8 | bytes[i];
  return word;
}

// A draft that a start which died before removing it left behind: being a regular file of
// ours it was never the secret and is never read, so it goes, and a board that always runs
// as the same process number (a container's) can start again. Anything else in its place,
// a link or another's file, is refused: whoever put it there wants the secret written to it.
void RemoveStaleDraft(const std::string& draft) {
  struct stat info {};
  if (lstat(draft.c_str(), &info) != 0) return;
  if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
    throw std::runtime_error(draft + " stands where the secret's draft goes and is not a file " +
                             "of this user; remove it");
  }
  if (unlink(draft.c_str()) != 0 && errno != ENOENT) {
    throw std::system_error(errno, std::generic_category(), "cannot remove " + draft);
  }
}

// Writes a new secret unless another process got there first: the secret is written whole
// to a draft of its own, then linked to its name, which fails when the name is taken. The
// draft is made new (O_EXCL, O_NOFOLLOW): a link or file planted in its place between the
// check above and here is refused, never followed or truncated.
void CreateSecret(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) return;
  const std::string draft = path + "." + std::to_string(getpid()) + ".tmp";
  RemoveStaleDraft(draft);
  const int fd =
      open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create " + draft);
  const std::string text = Hex(RandomBytes(kSecretBytes)) + "\n";
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const bool synced = written && fsync(fd) == 0;
  int error = errno;
  close(fd);
  const bool linked = synced && (link(draft.c_str(), path.c_str()) == 0 || errno == EEXIST);
  if (synced && !linked) error = errno;
  unlink(draft.c_str());
  if (!linked) throw std::system_error(error, std::generic_category(), "cannot write " + path);
}

// Opens the secret without waiting or following: a FIFO in its place would hold the start
// until something wrote to it, and a link would let whoever made it choose the secret.
int OpenSecret(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ELOOP) {
    throw std::runtime_error(path + " is a symbolic link; the secret must be a regular file");
  }
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
  return fd;
}

std::vector<std::uint8_t> ReadSecret(const std::string& path) {
  const int fd = OpenSecret(path);
  struct stat info {};
  char text[2 * kSecretBytes + 2] = {};
  const bool stated = fstat(fd, &info) == 0;
  const bool regular = stated && S_ISREG(info.st_mode);
  const ssize_t got = regular ? read(fd, text, sizeof text - 1) : 0;
  const int error = errno;
  close(fd);
  if (!stated || got < 0) throw std::system_error(error, std::generic_category(), path);
  if (!regular) throw std::runtime_error(path + " is not a regular file; the secret must be one");
  if ((info.st_mode & 077) != 0) {
    throw std::runtime_error(path + " is readable by others; make it 0600");
  }
  std::string hex(text, static_cast<std::size_t>(got));
  if (!hex.empty() && hex.back() == '\n') hex.pop_back();
  std::vector<std::uint8_t> key;
  try {
    key = FromHex(hex);
  } catch (const std::invalid_argument&) {
  }
  if (key.size() != kSecretBytes) {
    throw std::runtime_error(path + " does not hold a secret of 64 hex digits");
  }
  if (std::all_of(key.begin(), key.end(), [](std::uint8_t byte) { return byte == 0; })) {
    throw std::runtime_error(path + " holds a secret of all zeroes, which anyone can guess; " +
                             "remove it and a new one is made");
  }
  return key;
}

}  // namespace

std::string UtcDateTime(std::int64_t unix_seconds) {
  return Format(unix_seconds, "%Y-%m-%dT%H:%M:%SZ");
}

std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

DailySecret::DailySecret(const std::string& path) {
  CreateSecret(path);
  key_ = ReadSecret(path);
}

verify::DailySwarm DailySecret::Swarm(const std::string& date) const {
  const auto mac = HmacSha256(key_, date);
  // The first 8 bytes become the state and the next 8 the increment, whose lowest bit is set to
  // make it odd: 6 becomes 7, and 7 stays.
  return {date, {Word(mac, 0), Word(mac, 8) | 1u}};
}

std::vector<verify::DailySwarm> DailySecret::OpenAt(std::int64_t received) const {
  const std::int64_t since_midnight = (received % kDaySeconds + kDaySeconds) % kDaySeconds;
  verify::DailySwarm today = Swarm(UtcDate(received));
  today.most_ticks = static_cast<std::int32_t>(since_midnight * kTicksPerSecond);
  verify::DailySwarm yesterday = Swarm(UtcDate(received - kDaySeconds));
  yesterday.most_ticks =
      static_cast<std::int32_t>((kDaySeconds + since_midnight) * kTicksPerSecond);
  yesterday.closed = since_midnight >= kLateSeconds;
  return {today, yesterday};
}

std::string SecretPath(const std::string& database_url, const std::string& secret_file) {
  // A given file wins whatever the database is. Otherwise "sqlite:board.db" gives
  // "board.db.secret".
  if (!secret_file.empty()) return secret_file;
  const std::string prefix = "sqlite:";
  if (database_url.rfind(prefix, 0) != 0) {
    throw std::invalid_argument("--secret-file is needed with a database other than SQLite");
  }
  return database_url.substr(prefix.size()) + ".secret";
}

}  // namespace zumbra::board
