// zumbra-board: the score board's server, and the operator's commands on its store.

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "board/server/daily.h"
#include "board/server/client_address.h"
#include "board/server/http_server.h"
#include "board/server/verifier.h"
#include "board/server/operator_commands.h"
#include "board/server/replies.h"
#include "board/store/store.h"

namespace {

using namespace zumbra::board;

// Parse does not read this text, so an option added to kValueOptions has to be described here by
// hand.
constexpr const char* kUsage =
    "usage: zumbra-board [--listen ADDR:PORT] [--database URL] [--secret-file FILE]\n"
    "                    [--site DIR] [--workers N] [--lease SECONDS]\n"
    "                    [--trusted-proxies ADDR[,ADDR...]] [--log-requests all|errors|none]\n"
    "       zumbra-board [--database URL] hide ID --reason TEXT\n"
    "       zumbra-board [--database URL] unhide ID\n"
    "       zumbra-board [--database URL] [--secret-file FILE] reverify\n"
    "--listen defaults to 127.0.0.1:8080 (port 0: any free port), --database to\n"
    "sqlite:board.db, --workers (threads judging replays) to the number of cores,\n"
    "--lease (how long before a dead process's claimed games are judged again) to 120.\n"
    "Requests from --trusted-proxies are rate-limited by the address their\n"
    "X-Forwarded-For names; from anywhere else, by the peer's own.\n"
    "--log-requests says which requests get a line on stderr: all (the default),\n"
    "errors (answered 400 or above) or none.\n"
    "The daily swarm's secret is kept beside an SQLite database as PATH.secret; a\n"
    "PostgreSQL board needs --secret-file, the same file for every process.\n"
    "Exit status: 0 done, 1 failed (reverify: a game no longer matches), 2 usage.\n";

// Marks a bad command line: main catches it before std::exception, from which it also derives, and
// exits with 2 instead of 1.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parse asks this list whether an option consumes the next argument. A new option must be added
// here as well as to its command's Expect call, or it is refused as unknown.
constexpr const char* kValueOptions[] = {"--listen", "--database", "--secret-file",
                                         "--site",   "--workers",  "--reason",
                                         "--lease",  "--trusted-proxies", "--log-requests"};

struct Command {
  std::map<std::string, std::string> options;
  std::vector<std::string> words;  // the command and its operands
};

bool TakesValue(const std::string& arg) {
  for (const char* option : kValueOptions) {
    if (arg == option) return true;
  }
  return false;
}

// Sorts arguments into options and words without asking whether they fit together; Expect does
// that once the command is known. Options may come before or after the words: "hide 7 --reason
// spam" gives the words hide and 7, and --reason mapped to spam.
Command Parse(int argc, char** argv) {
  Command command;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") throw UsageError("--help goes alone");
    if (arg.starts_with("--")) {
      if (!TakesValue(arg)) throw UsageError("unknown option " + arg);
      if (i + 1 == argc) throw UsageError(arg + " needs a value");
      // ++i takes the value whatever it looks like, so "--reason --help" makes --help the reason
      // and the loop then passes over it. emplace leaves an existing entry alone and returns false
      // in second, which is how a repeat shows.
      if (!command.options.emplace(arg, argv[++i]).second) {
        throw UsageError(arg + " is given twice");
      }
    } else {
      command.words.push_back(arg);
    }
  }
  return command;
}

// The fallback stands in only for an absent option; one given as an empty string comes back empty.
std::string Option(const Command& command, const std::string& name, const std::string& fallback) {
  const auto found = command.options.find(name);
  return found == command.options.end() ? fallback : found->second;
}

// Refuses the options `command` cannot use, and operands it does not take.
void Expect(const Command& command, std::size_t operands, std::vector<std::string> allowed) {
  allowed.insert(allowed.end(), {"--database", "--secret-file"});
  for (const auto& [name, value] : command.options) {
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      throw UsageError(name + " does not go with " +
                       (command.words.empty() ? "serving" : command.words[0]));
    }
  }
  // words counts the command itself: hide with one operand must have 2, serving must have 0. Run
  // reads words[1] only after this check has passed.
  if (command.words.size() != operands + (command.words.empty() ? 0 : 1)) {
    throw UsageError(command.words.empty()
                         ? "serving takes no operands"
                         : command.words[0] + " takes " + std::to_string(operands) + " operand" +
                               (operands == 1 ? "" : "s"));
  }
}

std::int64_t SubmissionId(const std::string& text) {
  const auto id = WholeNumber(text, 1, 999'999'999'999'999'999);
  if (!id) throw UsageError("not a submission id: \"" + text + "\"");
  return *id;
}

ServeOptions ServeFrom(const Command& command) {
  Expect(command, 0,
         {"--listen", "--site", "--workers", "--lease", "--trusted-proxies", "--log-requests"});
  ServeOptions options;
  options.database = Option(command, "--database", options.database);
  options.secret_file = Option(command, "--secret-file", "");
  options.site = Option(command, "--site", "");
  const std::string listen = Option(command, "--listen", "127.0.0.1:8080");
  // The last colon divides host from port, so "[::1]:8080" splits into "[::1]" and 8080 despite
  // the colons within the address.
  const auto colon = listen.rfind(':');
  const auto port =
      colon == std::string::npos ? std::nullopt : WholeNumber(listen.substr(colon + 1), 0, 65535);
  // An empty port covers a missing colon as well as a number outside the range; colon 0 means the
  // host is empty.
  if (!port || colon == 0) throw UsageError("--listen needs ADDR:PORT, not \"" + listen + "\"");
  options.host = listen.substr(0, colon);
  // Brackets only set an IPv6 address apart from its port: "[::1]" becomes "::1". The size test
  // keeps a bare "[]" from turning into an empty host.
  if (options.host.size() > 2 && options.host.front() == '[' && options.host.back() == ']') {
    options.host = options.host.substr(1, options.host.size() - 2);
  }
  options.port = static_cast<int>(*port);
  // hardware_concurrency may return 0 when the count is unknown, and a default of 0 would be
  // refused below.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::string workers = Option(command, "--workers", std::to_string(cores));
  const auto count = WholeNumber(workers, 1, 256);
  if (!count) throw UsageError("--workers needs a number from 1 to 256, not \"" + workers + "\"");
  options.workers = static_cast<int>(*count);
  const std::string lease = Option(command, "--lease", std::to_string(kLeaseSeconds));
  const auto seconds = WholeNumber(lease, 5, 3600);
  if (!seconds) throw UsageError("--lease needs a number from 5 to 3600, not \"" + lease + "\"");
  options.lease_seconds = static_cast<int>(*seconds);
  const std::string proxies = Option(command, "--trusted-proxies", "");
  if (!proxies.empty()) {
    if (!ReadAddressList(proxies, options.trusted_proxies)) {
      throw UsageError("--trusted-proxies needs IP addresses separated by commas, not \"" +
                       proxies + "\"");
    }
  }
  // Checked here so a PostgreSQL board without the secret is a usage error.
  try {
    // Both calls report bad input as std::invalid_argument, which would end in exit status 1 if it
    // were not turned into a UsageError. The path SecretPath returns is dropped here.
    options.log_requests = RequestLoggingFrom(Option(command, "--log-requests", "all"));
    SecretPath(options.database, options.secret_file);
  } catch (const std::invalid_argument& error) {
    throw UsageError(error.what());
  }
  return options;
}

// The first word picks the command, and none means serving. Each command checks its options and
// operands before opening the store, so a usage error leaves the database untouched. The result
// becomes the exit status.
int Run(const Command& command) {
  if (command.words.empty()) {
    Serve(ServeFrom(command));
    LogLine("zumbra-board: stopped");
    return 0;
  }
  const std::string& verb = command.words[0];
  const std::string database = Option(command, "--database", "sqlite:board.db");
  if (verb == "hide") {
    Expect(command, 1, {"--reason"});
    const auto id = SubmissionId(command.words[1]);
    const std::string reason = Option(command, "--reason", "");
    // Option gives the same empty string for a missing --reason and an empty one, so both are
    // refused.
    if (reason.empty()) throw UsageError("hide needs --reason TEXT");
    // The opened store is a temporary that lives until the whole return expression is done, so it
    // outlasts the call using it.
    return HideGame(*OpenStore(database), id, reason, std::cout);
  }
  if (verb == "unhide") {
    Expect(command, 1, {});
    const auto id = SubmissionId(command.words[1]);
    return UnhideGame(*OpenStore(database), id, std::cout);
  }
  if (verb == "reverify") {
    Expect(command, 0, {});
    std::string secret_path;
    try {
      secret_path = SecretPath(database, Option(command, "--secret-file", ""));
    } catch (const std::invalid_argument& error) {
      throw UsageError(error.what());
    }
    const DailySecret secret(secret_path);
    return Reverify(*OpenStore(database), secret, std::cout);
  }
  throw UsageError("unknown command \"" + verb + "\"; the commands are hide, unhide, reverify");
}

}  // namespace

int main(int argc, char** argv) {
  // Handled ahead of Parse, which refuses --help, so that asking for help prints to stdout and
  // exits 0.
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << kUsage;
    return 0;
  }
  try {
    return Run(Parse(argc, argv));
  } catch (const UsageError& error) {
    std::cerr << "zumbra-board: " << error.what() << " (see --help)\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "zumbra-board: " << error.what() << '\n';
    return 1;
  }
}
