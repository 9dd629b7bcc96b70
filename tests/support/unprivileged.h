#pragma once
// Runs a piece of a test as a user without special rights, so that file permissions are
// really checked: in the test process itself when it already is such a user, else in a child
// process switched to "nobody". Root reads and writes whatever it likes, so a permission case
// run as root would prove nothing.

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace zumbra::testing {

// Why permission cases cannot run here, or nothing when they can.
inline std::optional<std::string> NoUnprivilegedUser() {
  if (::geteuid() != 0) return std::nullopt;
  if (::getpwnam("nobody") == nullptr) return "running as root and there is no user nobody";
  return std::nullopt;
}

// The user the body runs as: ourselves, or nobody when we are root.
inline uid_t UnprivilegedUid() {
  if (::geteuid() != 0) return ::geteuid();
  return ::getpwnam("nobody")->pw_uid;
}

// Hands a file or folder the test made over to the unprivileged user, so that it is theirs
// as a folder of one's own would be; nothing to do when we are that user already.
inline bool GiveToUnprivilegedUser(const std::string& path) {
  if (::geteuid() != 0) return true;
  const passwd* nobody = ::getpwnam("nobody");
  return nobody != nullptr && ::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid) == 0;
}

// Runs body as the unprivileged user and returns what it returns: the empty text when all
// was as expected, else what went wrong. A child that dies says so.
inline std::string RunUnprivileged(const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return "no user nobody";
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "no pipe";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    std::string failure;
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
        ::setuid(nobody->pw_uid) != 0) {
      failure = "cannot become nobody";
    } else {
      failure = body();
    }
    const ssize_t ignored = ::write(pipe_fds[1], failure.data(), failure.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string failure;
  char buffer[256];
  for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    failure.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "the unprivileged child died: " + failure;
  return failure;
}

}  // namespace zumbra::testing
