#pragma once
// Ways a test takes the database away from a store that is open, and gives it back: the
// private PostgreSQL server halted, a disk with no room left, a server that never answers.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <string>

#include "store_backends.h"

namespace zumbra::board::testing {

// While it lives the private cluster's server is down; it comes back however the test ends.
class HaltedPostgres {
 public:
  HaltedPostgres() { Databases::Get().HaltPostgres(); }
  HaltedPostgres(const HaltedPostgres&) = delete;
  HaltedPostgres& operator=(const HaltedPostgres&) = delete;
  ~HaltedPostgres() {
    try {
      Resume();
    } catch (const std::exception& error) {
      ADD_FAILURE() << "the private PostgreSQL did not come back: " << error.what();
    }
  }
  void Resume() {
    if (halted_) Databases::Get().ResumePostgres();
    halted_ = false;
  }

 private:
  bool halted_ = true;
};

// While it lives no file of this process may grow past its first byte, so every write SQLite
// makes fails as on a full disk (SIGXFSZ, which would end the process, is ignored meanwhile).
// Nothing may be written to a log file in between: record outcomes, check them after.
class NoRoomOnDisk {
 public:
  NoRoomOnDisk() {
    if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) throw std::runtime_error("no file size limit");
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved_;
    tiny.rlim_cur = 1;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
  }
  NoRoomOnDisk(const NoRoomOnDisk&) = delete;
  NoRoomOnDisk& operator=(const NoRoomOnDisk&) = delete;
  ~NoRoomOnDisk() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

// A port of 127.0.0.1 that takes connections (the kernel completes them) and never says a
// word, as a server that hangs.
class SilentServer {
 public:
  SilentServer() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("no listening socket on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  ~SilentServer() { Close(); }

  int port() const { return port_; }
  // Resets the connections it never took, which ends any client's wait.
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  int port_ = 0;
};

}  // namespace zumbra::board::testing
