/*
 * Turns the program's arguments into a CommandLine and answers the ones that end the program at
 * once. A table of options drives both the parsing and the help text, so a row added there shows
 * up in both. Bad input travels as ECommandLine from the helpers up to AnswerCommandLine, which
 * turns it into a message and an exit status. A successful parse is also kept in one shared copy,
 * which TheCommandLine reads.
 */
#include "desktop/window/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>

#ifndef ZUMBRA_VERSION
#define ZUMBRA_VERSION "unknown"
#endif

namespace zumbra::app {
namespace {

struct Option {
  const char* name;
  const char* value_name;  // null for a switch without a value
  const char* description;
  std::function<void(CommandLine&, const std::string& value)> apply;
};

int ZoomFactor(const std::string& value) {
  int zoom = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), zoom);
  // from_chars stops at the first character that is no digit, so "2x" would read as 2 without the
  // check on end. An empty value fails through error.
  if (error != std::errc() || end != value.data() + value.size() || zoom < 1 || zoom > 4) {
    throw ECommandLine("--zoom takes 1, 2, 3 or 4, not \"" + value + "\"");
  }
  return zoom;
}

// Start-up moves to the program's own folder, so a file named on the command line is made
// absolute against the folder the program was started in.
std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const auto absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

const std::array<Option, 5>& Options() {
  static const std::array<Option, 5> options{{
      {"--zoom", "N", "show the window N times its size (1 to 4)",
       [](CommandLine& line, const std::string& value) { line.zoom = ZoomFactor(value); }},
      {"--fullscreen", nullptr, "fill the screen (F11 or Escape leaves it)",
       [](CommandLine& line, const std::string&) { line.full_screen = true; }},
      {"--replay", "FILE", "watch the replay FILE (.zrp) after start-up",
       [](CommandLine& line, const std::string& value) { line.replay = AbsolutePath(value); }},
      {"--help", nullptr, "print this help and exit",
       [](CommandLine& line, const std::string&) { line.help = true; }},
      {"--version", nullptr, "print the version and exit",
       [](CommandLine& line, const std::string&) { line.version = true; }},
  }};
  return options;
}

const Option* FindOption(const std::string& name) {
  for (const Option& option : Options()) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// Holds the defaults until AnswerCommandLine has parsed a command line without an error.
CommandLine& Last() {
  static CommandLine last;
  return last;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::string value;
    bool has_value = false;
    // Only names that begin with "--" are split, so a bare file called a=b.zrp stays whole. The
    // first "=" divides: "--replay=a=b.zrp" gives the value "a=b.zrp".
    if (const auto equals = name.find('=');
        name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
      has_value = true;
    }
    // A bare file is a replay to watch, as the file manager hands over a double-clicked .zrp.
    if (name.empty() || name[0] != '-') {
      if (line.replay)
        throw ECommandLine("only one replay can be watched, not also \"" + name + "\"");
      line.replay = AbsolutePath(name);
      continue;
    }
    const Option* option = FindOption(name);
    if (!option) throw ECommandLine("unknown option \"" + arguments[i] + "\"");
    // "--zoom 3" takes the next argument and steps i past it, so the loop doesn't see 3 as a file.
    // "--zoom=" counts as having a value, an empty one, which ZoomFactor then refuses.
    if (option->value_name && !has_value) {
      if (i + 1 == arguments.size()) throw ECommandLine(name + " needs a value");
      value = arguments[++i];
    } else if (!option->value_name && has_value) {
      throw ECommandLine(name + " takes no value");
    }
    option->apply(line, value);
  }
  return line;
}

std::string CommandLineHelp() {
  std::string text =
      "Usage: zumbra [option...] [FILE.zrp]\nA can of insecticide against a swarm of bees.\n\n";
  for (const Option& option : Options()) {
    std::string left = std::string("  ") + option.name;
    if (option.value_name) left += std::string(" ") + option.value_name;
    // Descriptions start at column 18, or two spaces after a longer name: "  --zoom N" is 10
    // characters and gets 8 spaces. The FILE.zrp line below is padded by hand to the same width.
    left.resize(std::max<std::size_t>(left.size() + 2, 18), ' ');
    text += left + option.description + "\n";
  }
  text += "  FILE.zrp        the same as --replay FILE.zrp\n";
  return text;
}

std::optional<int> AnswerCommandLine(int argc, char** argv, CommandLine& parsed) {
  try {
    // With argc 0 the range is empty instead of starting past its end.
    parsed = ParseCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  } catch (const ECommandLine& error) {
    std::fprintf(stderr, "zumbra: %s\n%s", error.what(), "Try \"zumbra --help\".\n");
    return 2;
  }
  Last() = parsed;
  // The whole line has been parsed by now, so an unknown option beside --help still ends with
  // status 2. Help wins when --version is given too.
  if (parsed.help) {
    std::fputs(CommandLineHelp().c_str(), stdout);
    return 0;
  }
  if (parsed.version) {
    std::printf("zumbra %s\n", ZUMBRA_VERSION);
    return 0;
  }
  return std::nullopt;
}

const CommandLine& TheCommandLine() {
  return Last();
}

}  // namespace zumbra::app
