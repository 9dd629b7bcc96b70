#pragma once
// The program's command-line options. Each option is one row of the table in command_line.cpp:
// adding one is a new field here and a new row there.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zumbra::app {

struct CommandLine {
  std::optional<int> zoom;  // --zoom N, 1 to 4
  bool full_screen = false; // --fullscreen
  std::optional<std::string> replay;  // --replay FILE, absolute
  bool help = false;        // --help
  bool version = false;     // --version
};

class ECommandLine : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments after the program's name. Throws ECommandLine on an unknown option or a bad
// value.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints.
std::string CommandLineHelp();

// Handles --help, --version and a bad command line: prints what they ask for and answers the
// exit status the program ends with; otherwise answers nothing and leaves `parsed` filled in.
std::optional<int> AnswerCommandLine(int argc, char** argv, CommandLine& parsed);

// The options of the last AnswerCommandLine, for the parts of the program that need them.
const CommandLine& TheCommandLine();

}  // namespace zumbra::app
