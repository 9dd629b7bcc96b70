// A replay from a stranger can do no harm: zumbra-sim --replay refuses every forged value,
// tick, size and kind of file with exit status 2 and its line, or plays a legal one safely,
// each run within a second of CPU and 200 MB.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/replay.h"
#include "game/world_check.h"
#include "recorded_game.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using zumbra::sim::JoinLines;
using zumbra::sim::SplitLines;

// Alters the recorded game window_game.zrp in one way per case and plays the result in a child
// process. A row of kForgeries carries the function that changes the lines, the exit status to
// expect and a part of the message. The test writes the changed lines and any padding to a file,
// Replay runs the program under a deadline and holds it to the CPU and memory limits, and
// ExpectRefused checks the status, line and message of a refusal. The same fixture also tries
// paths that are not regular files.
constexpr double kMaxCpuSeconds = 1.0;
// Linux reports ru_maxrss in KiB, so the limit is kept in that unit: 204800.
constexpr long kMaxRssKiB = 200 * 1024;
// Wall-clock time, unlike the CPU limit: a child blocked on a read uses no CPU and would be caught
// only by this.
constexpr auto kKillAfter = std::chrono::seconds(30);

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Read anew for each case, so that one forgery never shows up in the next.
Lines GoldenLines() {
  return SplitLines(ReadText(fs::path(ZUMBRA_REPLAY_DIR) / "window_game.zrp"));
}

// Sets one value of a world line (entry 0 of a table) and answers its line number.
int SetWorld(Lines& lines, const std::string& name, const std::string& value, int entry = 0) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The blank after the name keeps a field from matching another whose name merely begins the
    // same.
    if (lines[i].rfind("world " + name + " ", 0) != 0) continue;
    std::istringstream words(lines[i]);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    // Words 0 and 1 are "world" and the name, so entry 50 is word 52. at() throws if the line has
    // no such entry, where plain indexing would write past the end.
    w.at(2 + entry) = value;
    lines[i].clear();
    for (const auto& word : w) lines[i] += (lines[i].empty() ? "" : " ") + word;
    return static_cast<int>(i) + 1;
  }
  // The failure is recorded here because a returned 0 alone would make ExpectRefused skip its line
  // check.
  ADD_FAILURE() << "no world line " << name;
  return 0;
}

// Replaces the end line and answers its number.
int SetEnd(Lines& lines, const std::string& end) {
  // Counts on the end line being the last one, so it must run before anything is appended.
  lines.back() = end;
  return static_cast<int>(lines.size());
}

// Keeps the header and the world (lines 1 to 38), then the given input and end lines.
void OnlyWorldThen(Lines& lines, const Lines& rest) {
  lines.resize(38);
  lines.insert(lines.end(), rest.begin(), rest.end());
}

// Bytes written after the forged lines, a block at a time: the test itself never holds a
// large file, since a child starts out with its parent's resident memory counted as its own.
struct Padding {
  char fill = 0;
  std::uint64_t bytes = 0;
  // The count includes the '\n' itself: 4000 means 3999 fill bytes and the break.
  std::uint64_t line_bytes = 0;  // a '\n' ends each line of this many bytes; 0 for none
};

struct Forgery {
  const char* name;
  // Forges the golden replay's lines and answers the line the refusal must name.
  std::function<int(Lines&)> forge;
  int status;        // 2 refused, 3 played to a divergence, 0 played and matched
  const char* says;  // a part of the message when refused
  Padding padding = {};
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Forgery& forgery, std::ostream* os) {
  *os << forgery.name;
}

// The block holds 16 whole lines, or 16 bytes when there are no lines, so repeating it keeps each
// line at its length. With line_bytes 4000 it is 64000 bytes, with breaks at 3999, 7999 and so on.
void WritePadding(std::ostream& out, const Padding& padding) {
  std::string block(std::max<std::uint64_t>(padding.line_bytes, 1) * 16, padding.fill);
  if (padding.line_bytes > 0) {
    for (std::size_t i = padding.line_bytes - 1; i < block.size(); i += padding.line_bytes) {
      block[i] = '\n';
    }
  }
  for (std::uint64_t left = padding.bytes; left > 0;) {
    // The last write may be shorter than the block: 68,000,000 bytes are 1062 full blocks of 64000
    // and a rest of 32000, which is again 8 whole lines.
    const auto n = static_cast<std::streamsize>(std::min<std::uint64_t>(left, block.size()));
    out.write(block.data(), n);
    left -= static_cast<std::uint64_t>(n);
  }
}

// Builds the end line of a game that stops before its first tick, with the check computed by the
// game's own reader and WorldCheck. The lines passed in must still be a complete, readable replay.
std::string EndOfStart(const Lines& lines) {
  std::istringstream in(JoinLines(lines));
  const zumbra::game::Replay replay = zumbra::game::ReadReplay(in);
  // 16 hexadecimal digits and the closing NUL.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(zumbra::game::WorldCheck(replay.start)));
  return std::string("end 0 0 ") + hex;
}

// Bad values are tried just outside their range and far from it. Rows that change a field to
// another legal value expect status 3: the file is accepted and played, but no longer reaches the
// recorded world. Such rows answer 0, since there is no refused line to name.
const Forgery kForgeries[] = {
    {"kind_minus_1", [](Lines& l) { return SetWorld(l, "BeeKind", "-1"); }, 2, "BeeKind[0]"},
    {"kind_6", [](Lines& l) { return SetWorld(l, "BeeKind", "6"); }, 2, "6 is outside 0..5"},
    {"kind_6_of_an_idle_bee", [](Lines& l) { return SetWorld(l, "BeeKind", "6", 50); }, 2,
     "BeeKind[50]"},
    {"kind_32767", [](Lines& l) { return SetWorld(l, "BeeKind", "32767"); }, 2, "BeeKind[0]"},
    {"kind_minus_32767", [](Lines& l) { return SetWorld(l, "BeeKind", "-32767"); }, 2,
     "BeeKind[0]"},
    {"kind_5_plays",
     [](Lines& l) {
       SetWorld(l, "BeeKind", "5");
       return 0;
     },
     3, ""},
    {"last_active_bee_minus_1", [](Lines& l) { return SetWorld(l, "LastActiveBee", "-1"); }, 2,
     "LastActiveBee"},
    {"last_active_bee_61", [](Lines& l) { return SetWorld(l, "LastActiveBee", "61"); }, 2,
     "LastActiveBee"},
    {"last_active_bee_32767", [](Lines& l) { return SetWorld(l, "LastActiveBee", "32767"); }, 2,
     "LastActiveBee"},
    {"last_active_bee_above_last_bee", [](Lines& l) { return SetWorld(l, "LastActiveBee", "40"); },
     2, "above LastBee 39"},
    {"last_bee_minus_1", [](Lines& l) { return SetWorld(l, "LastBee", "-1"); }, 2, "LastBee"},
    {"last_bee_61", [](Lines& l) { return SetWorld(l, "LastBee", "61"); }, 2, "LastBee"},
    {"last_bee_32767", [](Lines& l) { return SetWorld(l, "LastBee", "32767"); }, 2, "LastBee"},
    {"every_bee_slot_plays",
     [](Lines& l) {
       // LastActiveBee may not exceed LastBee, which is 39 in the recording, so both have to be
       // raised to reach slot 60, the last of the table. Kind 5 is the highest legal kind.
       SetWorld(l, "LastBee", "60");
       SetWorld(l, "LastActiveBee", "60");
       SetWorld(l, "BeeKind", "5", 60);
       return 0;
     },
     3, ""},
    {"cans_minus_1", [](Lines& l) { return SetWorld(l, "CansLeft", "-1"); }, 2, "CansLeft"},
    {"cans_6", [](Lines& l) { return SetWorld(l, "CansLeft", "6"); }, 2, "CansLeft"},
    {"cans_32767", [](Lines& l) { return SetWorld(l, "CansLeft", "32767"); }, 2, "CansLeft"},
    {"cans_0_plays",
     [](Lines& l) {
       SetWorld(l, "CansLeft", "0");
       return 0;
     },
     3, ""},
    {"cans_5_plays",
     [](Lines& l) {
       SetWorld(l, "CansLeft", "5");
       return 0;
     },
     3, ""},
    {"frame_past_its_strip", [](Lines& l) { return SetWorld(l, "SprayFrame", "4"); }, 2,
     "SprayFrame[0]"},
    {"respawn_delay_past_the_rules", [](Lines& l) { return SetWorld(l, "RespawnDelay", "17"); }, 2,
     "RespawnDelay"},
    {"game_not_running", [](Lines& l) { return SetWorld(l, "GameRunning", "0"); }, 2,
     "GameRunning"},
    {"end_0_is_compared",
     [](Lines& l) {
       // The press of tick 1 is accepted although the final tick is 0. Input may lie one tick past
       // the end; the row further down is refused with tick 765 after a final tick of 763, two
       // past it.
       OnlyWorldThen(l, {"1 press", "end 0 12345 0000000000000000"});
       return 0;
     },
     3, ""},
    {"end_0_of_the_start_matches",
     [](Lines& l) {
       // Must come before OnlyWorldThen, which cuts off the old end line that ReadReplay needs.
       const std::string end = EndOfStart(l);
       OnlyWorldThen(l, {end});
       return 0;
     },
     0, ""},
    {"end_1000000_plays",
     [](Lines& l) {
       // The highest final tick allowed. The recorded game ended at tick 763, so the run diverges,
       // and it must still keep within the CPU limit.
       SetEnd(l, "end 1000000 800 c5c26cc95f47e118");
       return 0;
     },
     3, ""},
    {"end_1000001", [](Lines& l) { return SetEnd(l, "end 1000001 800 c5c26cc95f47e118"); }, 2,
     "0 to 1000000"},
    {"end_2147483647", [](Lines& l) { return SetEnd(l, "end 2147483647 800 c5c26cc95f47e118"); }, 2,
     "0 to 1000000"},
    {"input_past_the_end",
     [](Lines& l) {
       l.insert(l.end() - 1, "765 press");
       // Names the end line and not the inserted one, because the final tick is known only once
       // the end line has been read. In the next two rows the inserted line is wrong by itself, so
       // they answer size() - 1.
       return static_cast<int>(l.size());
     },
     2, "input of tick 765 comes after the final tick 763"},
    {"input_tick_1000001",
     [](Lines& l) {
       l.insert(l.end() - 1, "1000001 press");
       return static_cast<int>(l.size()) - 1;
     },
     2, "1 to 1000000"},
    {"a_key_the_game_never_takes",
     [](Lines& l) {
       l.insert(l.end() - 1, "763 key 65");
       return static_cast<int>(l.size()) - 1;
     },
     2, "key 65"},
    {"comment_on_line_1",
     [](Lines& l) {
       l.insert(l.begin(), "# a replay");
       return 1;
     },
     2, "not a replay file"},
    {"nul_bytes_in_the_version",
     [](Lines& l) {
       // The length 16 is given because a string built from the bare literal would stop at its
       // NUL: 14 characters of text and the two odd bytes. The message must show those bytes
       // escaped.
       l[0] = std::string("zumbra-replay \0\x01", 16);
       return 1;
     },
     2, "\"\\x00\\x01\""},
    {"a_long_word_is_quoted_short",
     [](Lines& l) {
       l[0] = "zumbra-replay " + std::string(4000, 'v');
       return 1;
     },
     2, "\"vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv\"..."},
    {"a_line_of_many_words",
     [](Lines& l) {
       l[4] = "world CansLeft";
       // 14 characters and 2000 times two more make 4014 bytes, still under the 4096 allowed for a
       // line, so the number of values is what gets refused and not the length.
       for (int i = 0; i < 2000; ++i) l[4] += " 1";
       return 5;
     },
     2, "CansLeft needs one value"},
    {"a_50_mb_line",
     [](Lines& l) {
       l.resize(1);
       return 2;
     },
     2,
     "longer than 4096 bytes",
     {'7', 50'000'000, 0}},
    {"a_file_past_64_mib",
     [](Lines& l) {
       // 16-byte header, then 4000-byte comments: byte 64 MiB falls in line 16779.
       l.resize(1);
       return 16779;
     },
     2,
     "longer than 64 MiB",
     {'#', 68'000'000, 4000}},
};

class ForgedReplay : public ::testing::TestWithParam<Forgery> {
 protected:
  fs::path dir =
      fs::temp_directory_path() / ("zumbra-forged-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // The name of a parameterized test contains a slash, so dir is two levels deep and both have to
  // be made.
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  struct Result {
    int status = -1;
    std::string out, err;
  };

  // Runs zumbra-sim --replay on path, killed if it outlives kKillAfter, and holds it to its
  // CPU time and peak memory as the kernel counted them.
  Result Replay(const fs::path& path) {
    const fs::path out = dir / "out", err = dir / "err";
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Between fork and exec the child only opens its output files and puts them in place of
      // standard output and error. If exec fails it leaves by _exit, which does not flush output
      // buffers copied from the parent; status 127 matches no expected result.
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(o, 1);
      ::dup2(e, 2);
      ::execl(ZUMBRA_SIM, ZUMBRA_SIM, "--replay", path.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    Result result;
    int status = 0;
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + kKillAfter;
    // wait4 answers 0 while the child still runs. Once it has ended, the same call collects it and
    // fills in its status and usage, so the figures belong to this child alone.
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::wait4(pid, &status, 0, &usage);
        // By now the killed child has been collected by a blocking wait, so no process is left
        // behind. Its status becomes -1 below, as it did not exit by itself.
        ADD_FAILURE() << "zumbra-sim was still running after " << kKillAfter.count() << " s";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // User and system time are added, each as whole seconds and a rest in microseconds: 0 s with
    // 250000 and 50000 gives 0.3.
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    EXPECT_LT(cpu, kMaxCpuSeconds) << "CPU seconds";
    EXPECT_LT(usage.ru_maxrss, kMaxRssKiB) << "peak resident KiB";
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadText(out);
    result.err = ReadText(err);
    return result;
  }

  // A line of 0 means that the refusal names no line, as for a path that is not read as a replay
  // at all.
  void ExpectRefused(const Result& res, int line, const std::string& says) {
    EXPECT_EQ(res.status, 2) << res.err;
    if (line > 0) {
      EXPECT_NE(res.err.find(": line " + std::to_string(line) + ": "), std::string::npos)
          << res.err;
    }
    EXPECT_NE(res.err.find(says), std::string::npos) << res.err;
    EXPECT_LT(res.err.size(), 400u) << "a message quotes only a little of what it refuses";
    EXPECT_TRUE(res.out.empty());
  }
};

TEST_P(ForgedReplay, IsRefusedAtItsLineOrPlayedSafely) {
  const Forgery& f = GetParam();
  Lines lines = GoldenLines();
  const int line = f.forge(lines);
  const fs::path file = dir / "forged.zrp";
  {
    // The enclosing block ends the stream's life, so the file is flushed and closed before the
    // child opens it.
    std::ofstream out(file, std::ios::binary);
    out << JoinLines(lines);
    WritePadding(out, f.padding);
  }
  const Result res = Replay(file);
  if (f.status == 2) {
    ExpectRefused(res, line, f.says);
  } else {
    EXPECT_EQ(res.status, f.status) << res.err;
    // A divergence still prints its result; only refusals leave standard output empty.
    EXPECT_FALSE(res.out.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Forged, ForgedReplay, ::testing::ValuesIn(kForgeries),
                         [](const ::testing::TestParamInfo<Forgery>& info) {
                           // GoogleTest allows only letters, digits and underscores here and needs
                           // each name to differ, which binds the name of a new row too.
                           return std::string(info.param.name);
                         });

using NotAFile = ForgedReplay;

TEST_F(NotAFile, NoRegularFileIsWaitedOnOrRead) {
  const fs::path fifo = dir / "pipe.zrp", folder = dir / "folder.zrp";
  // Opening a pipe for reading normally blocks until a writer appears, and none ever does here, so
  // a program that simply opened it would hang until the deadline. /dev/zero is the opposite case:
  // it opens at once and never ends.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(folder);
  const struct {
    fs::path path;
    const char* says;
  } kinds[] = {{"/dev/zero", "a device, not a replay file"},
               {fifo, "a pipe, not a replay file"},
               {folder, "a folder, not a replay file"},
               {dir / "missing.zrp", "Cannot open file"}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.path.string());
    ExpectRefused(Replay(kind.path), 0, kind.says);
  }
}

}  // namespace
