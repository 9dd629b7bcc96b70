#include "sound/rendered_tune.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
// glibc 2.36 declares these without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "sound/mci_error.h"
#include "sound/mu_law.h"
#include "sound/tune_synthesis.h"

extern char** environ;

namespace zumbra::sound {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool IsProgram(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// A memory file of room for the longest tune, which the renderer can neither grow nor shrink:
// whatever it writes stays within that. Untouched, its pages cost nothing.
int OutputFile() {
  const int file = ::memfd_create("zumbra-tune", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (file < 0) return -1;
  if (::ftruncate(file, tune::kLongestSamples) != 0 ||
      ::fcntl(file, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
    ::close(file);
    return -1;
  }
  return file;
}

int MillisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now());
  return static_cast<int>(std::max<long long>(left.count(), 0));
}

}  // namespace

std::optional<TuneRendering> TuneRendering::Find() {
  std::error_code error;
  const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
  if (error) return std::nullopt;
  for (const fs::path& candidate :
       {folder / kProgramName,
        (folder / ZUMBRA_INSTALLED_RENDERER_FOLDER / kProgramName).lexically_normal()}) {
    if (IsProgram(candidate)) return TuneRendering{candidate.string()};
  }
  return std::nullopt;
}

RenderedTune::RenderedTune(const TuneRendering& how, const std::string& midi_path) {
  const int output = OutputFile();
  int pipe_ends[2] = {-1, -1};
  bool spawned = false;
  if (output >= 0 && ::pipe2(pipe_ends, O_CLOEXEC) == 0) {
    void* const mapped =
        ::mmap(nullptr, tune::kLongestSamples, PROT_READ, MAP_SHARED, output, 0);
    if (mapped != MAP_FAILED) samples_ = static_cast<const std::uint8_t*>(mapped);
    spawned = samples_ != nullptr && Spawn(how.program, midi_path, output, pipe_ends[1]);
    ::close(pipe_ends[1]);
    progress_fd_ = pipe_ends[0];
  }
  if (output >= 0) ::close(output);
  if (!spawned) {
    ended_ = true;
    complete_.store(true);
    return;
  }
  follower_ = std::thread(&RenderedTune::Follow, this, how);
}

RenderedTune::~RenderedTune() {
  Kill();
  if (follower_.joinable()) follower_.join();
  for (const int fd : {process_, progress_fd_}) {
    if (fd >= 0) ::close(fd);
  }
  if (samples_ != nullptr) ::munmap(const_cast<std::uint8_t*>(samples_), tune::kLongestSamples);
}

// The renderer gets the output and the progress pipe as its own descriptors and nothing else
// of the game's, and the signals as a new program has them.
bool RenderedTune::Spawn(const std::string& program, const std::string& midi_path,
                         int output_fd, int progress_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, progress_fd, tune::kProgressFd);
  posix_spawn_file_actions_adddup2(&actions, output_fd, tune::kOutputFd);
  posix_spawn_file_actions_addclosefrom_np(&actions, tune::kOutputFd + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string arguments[] = {program, midi_path};
  char* argv[] = {arguments[0].data(), arguments[1].data(), nullptr};
  pid_t child = -1;
  const int error = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return false;
  process_ = ::pidfd_open(child, 0);
  if (process_ >= 0) return true;
  ::kill(child, SIGKILL);  // not yet waited for, so the number is still the child's
  ::waitpid(child, nullptr, 0);
  return false;
}

// On a thread of its own: takes the renderer's reports until it ends, and ends it when it
// overruns its time. The renderer is always waited for, so it leaves no zombie.
void RenderedTune::Follow(TuneRendering how) {
  const Clock::time_point start = Clock::now();
  bool started = false;
  bool killed = false;
  pollfd watched[2] = {{progress_fd_, POLLIN, 0}, {process_, POLLIN, 0}};
  for (;;) {
    const auto limit = start + (started ? how.render_within : how.ready_within);
    const int ready = ::poll(watched, 2, killed ? -1 : MillisecondsUntil(limit));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      Kill();
      killed = true;
      continue;
    }
    if (watched[0].revents != 0 && !TakeProgress(progress_fd_)) watched[0].fd = -1;
    {
      std::lock_guard lock(mutex_);
      started = started_;
    }
    if (watched[1].revents != 0) break;  // the renderer has ended
  }
  ::fcntl(progress_fd_, F_SETFL, O_NONBLOCK);
  while (TakeProgress(progress_fd_)) {
  }
  siginfo_t info{};
  ::waitid(P_PIDFD, static_cast<id_t>(process_), &info, WEXITED);
  complete_.store(true, std::memory_order_release);
  std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

// Reads what the pipe holds; false at its end (or when it has nothing more, once non-blocking).
// A report is the count of samples written so far; it only ever moves forward, to the end of
// the output at most.
bool RenderedTune::TakeProgress(int progress_fd) {
  tune::Progress reports[64];
  const ssize_t got = ::read(progress_fd, reports, sizeof reports);
  if (got < 0 && errno == EINTR) return true;
  if (got <= 0) return false;
  // Reports are written whole, and a pipe hands whole writes of this size to a reader whose
  // buffer is a multiple of them; anything else ends the reading.
  if (got % sizeof(tune::Progress) != 0) return false;
  long reached = rendered_.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < static_cast<std::size_t>(got) / sizeof(tune::Progress); ++i)
    reached = static_cast<long>(std::clamp<tune::Progress>(reports[i], reached, tune::kLongestSamples));
  rendered_.store(reached, std::memory_order_release);
  std::lock_guard lock(mutex_);
  if (!started_) {
    started_ = true;
    changed_.notify_all();
  }
  return true;
}

void RenderedTune::Kill() {
  if (process_ >= 0) ::pidfd_send_signal(process_, SIGKILL, nullptr, 0);
}

void RenderedTune::AwaitStart(const std::string& failure) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return started_ || ended_; });
  if (!started_) throw EMCIDeviceError(failure);
}

int RenderedTune::Read(long from, std::int16_t* out, int count) const {
  const int available = static_cast<int>(std::clamp<long>(Length() - from, 0, count));
  for (int i = 0; i < available; ++i) out[i] = kMuLawSamples[samples_[from + i]];
  return available;
}

}  // namespace zumbra::sound
