// zumbra-sim: the game without a window, for replays, tests from outside and benchmarks.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "art_export.h"
#include "bench_run.h"
#include "game/replay.h"
#include "gfx/bitmap_resource.h"
#include "png_writer.h"
#include "recorded_game.h"
#include "replay_run.h"
#include "runner.h"
#include "world_json.h"

namespace {

using zumbra::sim::RunOptions;

constexpr const char* kUsage =
    "usage: zumbra-sim [--seed N] [--width W --height H] [--ticks N]\n"
    "                  [--state FILE] [--input FILE] [--png TICK:FILE]...\n"
    "                  [--daily YYYY-MM-DD:STATEHEX:INCHEX] [--record OUT.zrp]\n"
    "       zumbra-sim --replay FILE.zrp          (no other option)\n"
    "       zumbra-sim --bench N [--seed N]\n"
    "       zumbra-sim --export-art DIR | --contact-sheet FILE.png\n"
    "--ticks takes 0 to 1000000 timer periods (without it the run also stops there).\n"
    "--record writes the replay (format 2) of the run's last game; not with --state.\n"
    "--daily plays that day's daily swarm: the generator starts from the state and\n"
    "increment the board gives for the day (GET /api/v1/daily) instead of the seed.\n"
    "Exit status: 0 done, 2 an option, file or state refused, 1 the output not written,\n"
    "3 a replay whose world differs from its recording.\n";

// An empty message means that only the usage text is wanted, as for --help.
struct UsageError {
  std::string message;
};

std::int64_t Number(const std::string& flag, const char* text, std::int64_t min, std::int64_t max) {
  std::size_t used = 0;
  long long value = 0;
  try {
    // stoll stops at the first character it cannot use and throws when there are no digits or the
    // value overflows. A used count of 0 stands for both failures, and the test for the
    // terminating zero refuses a tail: "12x" stops at 2, where 'x' is found.
    value = std::stoll(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || text[used] != '\0' || value < min || value > max) {
    throw UsageError{flag + " needs a number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", not \"" + text + "\""};
  }
  return value;
}

std::ifstream OpenInput(const std::string& flag, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Only opening is checked here; what the file holds is judged by the parser it is handed to.
  if (!in) throw UsageError{flag + ": cannot open " + path};
  return in;
}

void AddPng(RunOptions& options, const std::string& spec) {
  // Splits at the first colon, so the file name may hold more of them: "300:a:b.png" gives tick
  // 300 and file "a:b.png". A missing tick, as in ":a.png", passes this test and is refused by
  // Number.
  const auto colon = spec.find(':');
  if (colon == std::string::npos || colon + 1 == spec.size()) {
    throw UsageError{"--png needs TICK:FILE, not \"" + spec + "\""};
  }
  const std::string tick = spec.substr(0, colon);
  options.pngs.emplace(Number("--png", tick.c_str(), 1, zumbra::sim::kMaxTicks),
                       spec.substr(colon + 1));
}

// Every option takes a value; --help alone takes none.
constexpr std::string_view kOptions[] = {
    "--seed",       "--width",         "--height", "--ticks", "--state",  "--input", "--png",
    "--export-art", "--contact-sheet", "--replay", "--bench", "--record", "--daily"};

// Parse fills this in and main picks the mode from it. An empty string, or 0 for bench_ticks,
// means that the option was not given.
struct Command {
  RunOptions run;
  std::int64_t bench_ticks = 0;
  std::string export_art_dir;
  std::string contact_sheet;
  std::string replay_file;
  std::string record_file;
  std::vector<std::string> given;  // the options on the line, in order
};

std::uint64_t HexWord(const std::string& text) {
  std::size_t used = 0;
  std::uint64_t value = 0;
  try {
    value = std::stoull(text, &used, 16);
  } catch (const std::exception&) {
    used = 0;
  }
  // stoull alone would also take leading spaces, a sign or "0x", so "-1" would wrap round to the
  // largest value. Checking the characters leaves plain digits only, and the length limit refuses
  // 17 digits even when the leading ones are zeros.
  const bool hex = text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
  if (used == 0 || used != text.size() || !hex || text.size() > 16) {
    throw UsageError{"--daily needs hexadecimal words of up to 16 digits, not \"" + text + "\""};
  }
  return value;
}

// YYYY-MM-DD:STATEHEX:INCHEX, as the board's daily call gives the day.
void SetDaily(RunOptions& options, const std::string& spec) {
  // Without a first colon, first + 1 wraps to 0 and the second search finds nothing either. With a
  // ten-character date and the words "ab" and "3", the colons are at 10 and 13, so the state is
  // the 2 characters from 11 and the increment is the rest from 14.
  const auto first = spec.find(':'), second = spec.find(':', first + 1);
  if (first == std::string::npos || second == std::string::npos ||
      !zumbra::game::IsReplayDate(spec.substr(0, first))) {
    throw UsageError{"--daily needs YYYY-MM-DD:STATEHEX:INCHEX, not \"" + spec + "\""};
  }
  options.daily = spec.substr(0, first);
  options.daily_random.state = HexWord(spec.substr(first + 1, second - first - 1));
  options.daily_random.increment = HexWord(spec.substr(second + 1));
  if ((options.daily_random.increment & 1u) == 0)
    throw UsageError{"--daily: the increment must be odd"};
}

void WriteRecording(const zumbra::sim::KeptReplay& last, const std::string& path) {
  // Tested before the file is opened, so an incomplete recording does not overwrite a file that is
  // already there.
  if (!last.complete) throw std::runtime_error("--record: the game outgrew what a replay may hold");
  std::ofstream out(path, std::ios::binary);
  zumbra::game::WriteReplay(last.replay, out);
  // Closing before the test writes out what is still buffered, so a failure at that point is seen
  // as well.
  out.close();
  if (!out) throw std::runtime_error("--record: cannot write " + path);
}

// A replay carries its own seed, size and input, and is checked, not drawn: any other option
// with it would be silently ignored, so it is refused.
void RefuseOptionsBesideReplay(const Command& cmd) {
  if (cmd.replay_file.empty()) return;
  std::string others;
  for (const std::string& flag : cmd.given) {
    // Names the other options in the order they were given: --seed and --width beside --replay are
    // reported as "--seed, --width".
    if (flag != "--replay") others += (others.empty() ? "" : ", ") + flag;
  }
  if (!others.empty()) throw UsageError{"--replay takes no other option, not " + others};
}

Command Parse(int argc, char** argv) {
  Command cmd;
  // Without --seed the clock supplies the seed, so such runs differ from one another; a --seed on
  // the line replaces it.
  cmd.run.seed =
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // Thrown as soon as it is reached, so --help wins over mistakes further along the line but not
    // over those before it. It ends with status 2, like other usage errors.
    if (flag == "--help") throw UsageError{""};
    if (std::ranges::find(kOptions, flag) == std::end(kOptions)) {
      throw UsageError{"unknown option " + flag};
    }
    if (i + 1 >= argc) throw UsageError{flag + " needs a value"};
    // The next argument is taken as the value whatever it looks like: "--record --seed" names a
    // file called "--seed". The extra step of i keeps it from being read as an option.
    const char* value = argv[++i];
    cmd.given.push_back(flag);
    if (flag == "--seed") {
      // Number works with signed values, which limits a seed to the upper bound of a signed 64-bit
      // integer.
      cmd.run.seed = static_cast<std::uint64_t>(Number(flag, value, 0, INT64_MAX));
    } else if (flag == "--width") {
      cmd.run.width = static_cast<int>(Number(flag, value, 41, 4096));
    } else if (flag == "--height") {
      cmd.run.height = static_cast<int>(Number(flag, value, 100, 4096));
    } else if (flag == "--ticks") {
      cmd.run.ticks = Number(flag, value, 0, zumbra::sim::kMaxTicks);
    } else if (flag == "--state") {
      std::ifstream in = OpenInput(flag, value);
      cmd.run.state = zumbra::sim::ParseState(in);
      // Broken JSON comes back as a discarded value instead of an exception, so it has to be
      // tested for here.
      if (cmd.run.state->is_discarded())
        throw UsageError{"--state: " + std::string(value) + " is not valid JSON"};
    } else if (flag == "--input") {
      std::ifstream in = OpenInput(flag, value);
      cmd.run.input = zumbra::sim::ParseInput(in);
    } else if (flag == "--png") {
      AddPng(cmd.run, value);
    } else if (flag == "--export-art") {
      cmd.export_art_dir = value;
    } else if (flag == "--contact-sheet") {
      cmd.contact_sheet = value;
    } else if (flag == "--replay") {
      cmd.replay_file = value;
    } else if (flag == "--record") {
      cmd.record_file = value;
    } else if (flag == "--daily") {
      SetDaily(cmd.run, value);
    } else if (flag == "--bench") {
      // The minimum of 1 keeps 0 free to mean that no benchmark was asked for.
      cmd.bench_ticks = Number(flag, value, 1, 100'000'000);
    }
  }
  // Checks between options wait until the whole line is read, so the order in which they are given
  // does not matter.
  RefuseOptionsBesideReplay(cmd);
  // A state put in after New Game would make the recorded start one no New Game gives.
  if (!cmd.record_file.empty() && cmd.run.state) throw UsageError{"--record takes no --state"};
  return cmd;
}

// The result on standard output; a stream that did not take all of it is an error.
void Print(const std::string& text) {
  std::cout << text << '\n';
  std::cout.flush();
  // While cout is synchronised with C's stdout, its text may still sit in the C buffer after
  // cout's own flush. Flushing stdout too brings out a late failure, such as a full disk, which
  // then ends the program with status 1 instead of 0.
  if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    throw std::runtime_error("cannot write the result to standard output");
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Command cmd = Parse(argc, argv);
    // The modes are tried in a fixed order: pictures, replay, benchmark, then a normal run. Both
    // picture options may be given together, and the rest of the command is then not used.
    if (!cmd.export_art_dir.empty() || !cmd.contact_sheet.empty()) {
      if (!cmd.export_art_dir.empty()) zumbra::sim::ExportArt(cmd.export_art_dir);
      if (!cmd.contact_sheet.empty()) zumbra::sim::WriteContactSheet(cmd.contact_sheet);
      return 0;
    }
    const auto& store = zumbra::gfx::EmbeddedResources();
    // The replay's own result becomes the exit status, unless an exception takes over.
    if (!cmd.replay_file.empty()) return zumbra::sim::RunReplayFile(cmd.replay_file, store);
    if (cmd.bench_ticks > 0) {
      const auto result = zumbra::sim::RunBench(cmd.bench_ticks, cmd.run.seed, cmd.run.width,
                                                cmd.run.height, store);
      Print(zumbra::sim::BenchToJson(cmd.bench_ticks, result).dump(2));
      return 0;
    }
    // The run writes through a pointer to this object, so it must outlive the call to Run. The
    // options are copied because cmd is const and the pointer has to be set.
    zumbra::sim::KeptReplay last;
    RunOptions run = cmd.run;
    if (!cmd.record_file.empty()) run.recorded = &last;
    const std::string result = zumbra::sim::Run(run, store).dump(1);
    // The recording is written before anything is printed, so when it fails, standard output stays
    // empty.
    if (!cmd.record_file.empty()) WriteRecording(last, cmd.record_file);
    Print(result);
    return 0;
  } catch (const UsageError& e) {
    if (!e.message.empty()) std::cerr << "zumbra-sim: " << e.message << '\n';
    std::cerr << kUsage;
    return 2;
  } catch (const zumbra::sim::StateError& e) {
    std::cerr << "zumbra-sim: " << e.what() << '\n';
    return 2;
  } catch (const zumbra::sim::InputError& e) {
    std::cerr << "zumbra-sim: --input: " << e.what() << '\n';
    return 2;
  } catch (const zumbra::sim::PngPathError& e) {
    std::cerr << "zumbra-sim: --png: " << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    // This handler has to stay last: InputError is a runtime_error too, and would end here with
    // status 1 instead of 2. Failed picture exports and output that could not be written arrive
    // here.
    std::cerr << "zumbra-sim: " << e.what() << '\n';
    return 1;
  }
}
