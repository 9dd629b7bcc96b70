#include "game/replay_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <istream>
#include <streambuf>

#include "files/regular_file.h"
#include "support/errors.h"

namespace zumbra::game {
namespace {


// The descriptor as a stream, a block at a time; a failed read ends the stream as bad.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) {}

 protected:
  int_type underflow() override {
    ssize_t got = 0;
    do {
      got = ::read(fd_, block_.data(), block_.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) throw EInOutError("Read error");
    if (got == 0) return traits_type::eof();
    setg(block_.data(), block_.data(), block_.data() + got);
    return traits_type::to_int_type(block_[0]);
  }

 private:
  int fd_;
  std::array<char, 16 * 1024> block_{};
};

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "no regular file";
}

}  // namespace

Replay ReadReplayFile(const std::string& path) {
  struct stat info {};
  // Opened without waiting: a FIFO is refused below instead of blocking.
  const files::Descriptor file = files::OpenToRead(path, info);
  if (file.get() < 0) throw EInOutError("Cannot open file " + path);
  if (!S_ISREG(info.st_mode)) {
    throw ReplayError(std::string(KindOf(info.st_mode)) + ", not a replay file");
  }
  DescriptorBuffer buffer(file.get());
  std::istream in(&buffer);
  return ReadReplay(in, static_cast<std::uint64_t>(info.st_size));
}

}  // namespace zumbra::game
