#include "board_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace zumbra::board {

namespace {

// JOURNAL_STREAM names the device and inode of the stream journald gave the service; it
// holds for stderr only while stderr is still that stream.
bool StderrIsJournal() {
  const char* stream = std::getenv("JOURNAL_STREAM");
  if (stream == nullptr) return false;
  unsigned long long device = 0, inode = 0;
  if (std::sscanf(stream, "%llu:%llu", &device, &inode) != 2) return false;
  struct stat status {};
  return fstat(STDERR_FILENO, &status) == 0 && status.st_dev == device && status.st_ino == inode;
}

}  // namespace

RequestLogging RequestLoggingFrom(const std::string& text) {
  if (text == "all") return RequestLogging::All;
  if (text == "errors") return RequestLogging::Errors;
  if (text == "none") return RequestLogging::None;
  throw std::invalid_argument("--log-requests needs all, errors or none, not \"" + text + "\"");
}

std::string Rfc3339Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                          now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[80];  // room for any value the fields may hold, though a date uses 24
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis));
  return text;
}

void LogLine(std::string_view text) {
  static const bool journal = StderrIsJournal();
  std::string line;
  line.reserve(text.size() + 32);
  if (!journal) line += Rfc3339Now() + ' ';
  line += text;
  line += '\n';
  // One write per line, so lines of several threads never mix; a full or closed stderr loses
  // the line and nothing else.
  for (std::string_view rest = line; !rest.empty();) {
    const ssize_t written = write(STDERR_FILENO, rest.data(), rest.size());
    if (written <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace zumbra::board
