// Without a display the game says in one line of its own which display could not be opened
// and how to run it, and ends with status 1; a display that opens, or a platform that needs
// none, lets it start.

#include "desktop/x11/display_check.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace zumbra::app {
namespace {

namespace fs = std::filesystem;

// One row of the table below. The trace name tells the rows apart when one fails, since they all
// run through the same loop.
struct Case {
  const char* name;
  DisplayEnvironment env;
  const char* mentions;  // nullptr: no problem
};

TEST(DisplayProblem, NamesTheDisplayThatCannotBeOpened) {
  // The env strings stand in the order platform, DISPLAY, WAYLAND_DISPLAY, and the folder where a
  // relative Wayland socket name is looked up.
  const Case cases[] = {
      {"nothing set", {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"Wayland asked for, only X set", {"wayland", ":0", "", ""},
       "QT_QPA_PLATFORM asks for Wayland, but WAYLAND_DISPLAY is not set"},
      {"X asked for, only Wayland set", {"xcb", "", "wayland-0", "/nonexistent"},
       "QT_QPA_PLATFORM asks for X11 (xcb), but DISPLAY is not set"},
      {"no X server there", {"", ":997", "", ""}, "\":997\" (DISPLAY)"},
      {"forced X, no X server", {"xcb", ":997", "wayland-9", "/nonexistent"}, "\":997\""},
      {"no Wayland socket", {"", "", "wayland-9", "/nonexistent"}, "\"wayland-9\""},
      {"neither opens", {"", ":997", "wayland-9", "/nonexistent"}, "nor the Wayland display"},
      {"Wayland with no runtime folder", {"wayland", "", "wayland-0", ""}, "\"wayland-0\""},
      {"offscreen needs none", {"offscreen", "", "", ""}, nullptr},
      {"options after the name", {"offscreen:fontengine=freetype", "", "", ""}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto problem = DisplayProblem(c.env);
    // Rows that expect no problem must leave here, as the checks below dereference the result and
    // search for mentions.
    if (c.mentions == nullptr) {
      EXPECT_FALSE(problem) << *problem;
      continue;
    }
    // An assertion, not an expectation: it leaves the test before an empty optional is
    // dereferenced, so the rows after it do not run either.
    ASSERT_TRUE(problem);
    // rfind from position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(problem->rfind("zumbra: ", 0), 0u) << *problem;
    EXPECT_NE(problem->find(c.mentions), std::string::npos) << *problem;
    EXPECT_NE(problem->find("DISPLAY=:0 zumbra"), std::string::npos) << *problem;
    EXPECT_EQ(problem->find('\n'), std::string::npos);
  }
}

TEST(DisplayProblem, AListeningWaylandSocketCounts) {
  const fs::path dir = fs::temp_directory_path() / ("zumbra-wl-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = (dir / "wayland-7").string();
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The backlog lets the kernel complete a connection by itself, so this single thread needs no
  // accept.
  ASSERT_EQ(::listen(fd, 1), 0);
  EXPECT_FALSE(DisplayProblem({"", "", "wayland-7", dir.string()}));
  EXPECT_FALSE(DisplayProblem({"", "", path, ""})) << "an absolute socket path";
  // This must run while the socket still listens: it shows that a Wayland display that opens does
  // not help once X is forced.
  EXPECT_TRUE(DisplayProblem({"xcb", "", "wayland-7", dir.string()})) << "X forced";
  ::close(fd);
  // Closing the descriptor leaves the socket's file behind, so it goes with the folder.
  fs::remove_all(dir);
}

TEST(DisplayProblem, TheTestsOwnXServerOpens) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X server for this run";
  EXPECT_FALSE(DisplayProblem({"", display, "", ""}));
}

struct GameRun {
  int status;
  std::string err;
};

// The game itself, in a child with the given display variables and nothing else of ours.
GameRun RunGame(const std::string& display_variables) {
  const fs::path err =
      fs::temp_directory_path() / ("zumbra-nodisplay-" + std::to_string(::getpid()) + ".err");
  // env first drops the inherited variables and then applies the assignments, so a DISPLAY given
  // here survives. The string goes to the shell unquoted, and an empty one simply adds nothing.
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                              display_variables + " SDL_AUDIODRIVER=dummy " ZUMBRA_EXE " 2>" +
                              err.string() + " >/dev/null";
  const int raw = std::system(command.c_str());
  std::string text;
  if (std::FILE* file = std::fopen(err.c_str(), "r")) {
    char buffer[512];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      text.append(buffer, got);
    std::fclose(file);
  }
  fs::remove(err);
  // The exit status means something only after a normal exit; -1 can never equal the expected 1.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text};
}

TEST(StartWithoutDisplay, OneLineOfOurOwnAndStatusOne) {
  for (const char* variables : {"", "DISPLAY=:997", "WAYLAND_DISPLAY=/nonexistent/wl"}) {
    SCOPED_TRACE(variables);
    const GameRun run = RunGame(variables);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("zumbra: ", 0), 0u) << run.err;
    // For "zumbra: x\n" the size is 10 and the first newline is at 9. With empty output both sides
    // are npos and agree, so only the prefix check above catches silence.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "exactly one line: " << run.err;
  }
}

}  // namespace
}  // namespace zumbra::app
