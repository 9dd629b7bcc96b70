#pragma once
// A port of 127.0.0.1 kept while the board a test stopped there is down, so that no other
// program on a busy machine takes it before the board starts there again. Bound and never
// listening, it refuses every connection, as the stopped board's port did.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTest>

#include <cstdint>

namespace zumbra::app::testing {

class PortHold {
 public:
  // A connection of the stopped board's may keep the port a moment longer.
  explicit PortHold(int port) {
    held_ = QTest::qWaitFor([&] { return Bind(port); }, 30000);
  }
  ~PortHold() { Release(); }
  PortHold(const PortHold&) = delete;
  PortHold& operator=(const PortHold&) = delete;

  bool Held() const { return held_; }
  // Just before the board starts on the port again.
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    held_ = false;
  }

 private:
  bool Bind(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Bound as the board binds, so its connections still closing there leave the port free.
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      return true;
    }
    Release();
    return false;
  }

  int fd_ = -1;
  bool held_ = false;
};

}  // namespace zumbra::app::testing
