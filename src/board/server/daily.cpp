/*
 * Derives each UTC day's swarm from a secret kept in a file, and works out which swarms a received
 * game may belong to. Constructing a DailySecret from a path first makes sure the file exists and
 * then reads it back, so a process that lost the race to create it still ends with the winner's
 * key. The key does not change after that, and Swarm and OpenAt only read it. Swarm gives the same
 * result for the same key and date, so no swarm has to be stored.
 */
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
// A game of yesterday's swarm may end this long after midnight without its ticks showing it
// began before: time spent paused, and the sending.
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

// Writes a new secret unless another process got there first: the secret is written whole
// to a file of its own, then linked to its name, which fails when the name is taken.
void CreateSecret(const std::string& path) {
  if (access(path.c_str(), F_OK) == 0) return;
  // The process id keeps the drafts of processes starting together apart.
  const std::string draft = path + "." + std::to_string(getpid()) + ".tmp";
  // Mode 0600 from the start, since ReadSecret refuses a file with any right for group or others.
  // O_TRUNC clears a draft left by an earlier process of the same id.
  const int fd = open(draft.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create " + draft);
  const std::string text = Hex(RandomBytes(kSecretBytes)) + "\n";
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // Synced before it is linked, so the final name does not appear before the contents are on disk.
  const bool synced = written && fsync(fd) == 0;
  // Kept now because close and unlink may change errno.
  int error = errno;
  close(fd);
  // A name already taken counts as success: another process's secret is in place, and ReadSecret
  // will take that one.
  const bool linked = synced && (link(draft.c_str(), path.c_str()) == 0 || errno == EEXIST);
  if (synced && !linked) error = errno;
  // Removes the draft's name on success and failure alike; a linked secret lives on under its own.
  unlink(draft.c_str());
  if (!linked) throw std::system_error(error, std::generic_category(), "cannot write " + path);
}

std::vector<std::uint8_t> ReadSecret(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
  struct stat info {};
  // Room for 64 digits, a newline and a closing null. With 65 digits in a row the count is odd and
  // FromHex refuses it.
  char text[2 * kSecretBytes + 2] = {};
  const bool stated = fstat(fd, &info) == 0;
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (!stated || got < 0) throw std::system_error(errno, std::generic_category(), path);
  // The mask covers the rights of group and others: 0640 leaves 040 and is refused, 0600 leaves 0.
  if ((info.st_mode & 077) != 0) {
    throw std::runtime_error(path + " is readable by others; make it 0600");
  }
  std::string hex(text, static_cast<std::size_t>(got));
  if (!hex.empty() && hex.back() == '\n') hex.pop_back();
  // Bad digits and a wrong length both fall through to the one error below, which names the file
  // and not its contents.
  try {
    auto key = FromHex(hex);
    if (key.size() == kSecretBytes) return key;
  } catch (const std::invalid_argument&) {
  }
  throw std::runtime_error(path + " does not hold a secret of 64 hex digits");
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
  // The second remainder keeps times before 1970 in range: -1 gives 86399.
  const std::int64_t since_midnight = (received % kDaySeconds + kDaySeconds) % kDaySeconds;
  verify::DailySwarm yesterday = Swarm(UtcDate(received - kDaySeconds));
  // At 00:30 the difference is below zero, so yesterday's games need 0 ticks. At 02:00 it is 7200
  // - 3600 = 3600 seconds, or 36000 ticks. The day's last second gives 827990, well within an
  // int32.
  yesterday.least_ticks =
      static_cast<std::int32_t>(std::max<std::int64_t>(0, since_midnight - kLateSeconds) *
                                kTicksPerSecond);
  return {Swarm(UtcDate(received)), yesterday};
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
