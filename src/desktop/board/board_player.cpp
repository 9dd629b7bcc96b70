/*
 * Keeps the player's identities, one per board address, in a small text file. Loading reads the
 * file within its size limit, splits it into lines and checks each field, and the first fault
 * throws instead of skipping a line. Saving writes the whole map back in the same format, after
 * making sure that the file is there with a private mode. A missing file gives an empty map while
 * an unreadable one throws, so callers can tell a new player from a damaged record.
 */
#include "desktop/board/board_player.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "desktop/files/user_folders.h"
#include "files/file_replace.h"
#include "files/regular_file.h"
#include "support/errors.h"
#include "verify/board_name.h"

namespace zumbra::app {
namespace {

constexpr std::size_t kTokenDigits = 64;

// Lower case only, and an empty text passes, so the caller has to check the length as well.
bool IsHex(std::string_view text) {
  return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Returns 0 for anything but a plain positive number, "007" included. At most 15 digits are taken,
// which cannot overflow 64 bits.
std::int64_t ParseId(std::string_view text) {
  if (text.empty() || text.size() > 15 || text.front() == '0' ||
      text.find_first_not_of("0123456789") != std::string_view::npos) {
    return 0;
  }
  // Copied into a string because strtoll needs a terminating zero, which a view into the file's
  // text does not have.
  return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

// The fields of one line, split at tabs.
std::vector<std::string_view> Fields(std::string_view line) {
  // Empty fields are kept: two tabs in a row give an empty field between them, so the count is
  // always the number of tabs plus one.
  std::vector<std::string_view> fields;
  for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos;) {
    fields.push_back(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  fields.push_back(line);
  return fields;
}

void ReadLine(std::string_view line, int number, BoardPlayers& players) {
  const auto damaged = [number](const std::string& why) {
    return EInOutError(std::string(kBoardPlayerFile) + ": line " + std::to_string(number) + ": " +
                       why);
  };
  const std::vector<std::string_view> fields = Fields(line);
  // Checked before any field is indexed. A name holding a tab would make a fifth field and is
  // refused here.
  if (fields.size() != 4) throw damaged("not an address, an id, a token and a name");
  BoardPlayer player{ParseId(fields[1]), std::string(fields[2]), std::string(fields[3])};
  if (fields[0].empty()) throw damaged("no board address");
  if (player.id <= 0) throw damaged("the id is no positive number");
  if (player.token.size() != kTokenDigits || !IsHex(player.token)) {
    throw damaged("the token is not 64 hex digits");
  }
  if (const auto problem = verify::NameProblem(player.name)) {
    throw damaged("the name is not one a board takes: " + *problem);
  }
  // emplace leaves an existing entry alone and reports false, so a duplicate address is an error
  // and neither token silently wins.
  if (!players.emplace(std::string(fields[0]), player).second)
    throw damaged(
        "a second line for "
        "the same board");
}

}  // namespace

// Lines come out in the map's address order, so equal maps give equal text. The newline after the
// last line is required by ParseBoardPlayers.
std::string BoardPlayersText(const BoardPlayers& players) {
  std::string text;
  for (const auto& [address, player] : players) {
    text += address + "\t" + std::to_string(player.id) + "\t" + player.token + "\t" + player.name +
            "\n";
  }
  return text;
}

BoardPlayers ParseBoardPlayers(std::string_view text) {
  BoardPlayers players;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Text after the last newline is refused, since a file cut short could otherwise pass with a
    // shortened name.
    if (end == std::string_view::npos) {
      throw EInOutError(std::string(kBoardPlayerFile) + ": the last line has no end");
    }
    ReadLine(text.substr(0, end), ++number, players);
    text.remove_prefix(end + 1);
  }
  return players;
}

BoardPlayers LoadBoardPlayers(const std::filesystem::path& folder) {
  const std::string path = (folder / kBoardPlayerFile).string();
  const files::SmallFile file = files::ReadSmallFile(path, kMaxBoardPlayerBytes);
  switch (file.fault) {
    case files::SmallFileFault::None:
      return ParseBoardPlayers(file.bytes);
    case files::SmallFileFault::NotOpened:
      // errno must still be the one left by the failed open, so no other call may come between
      // ReadSmallFile and this test.
      if (errno == ENOENT) return {};
      throw EInOutError("Cannot open file " + path);
    case files::SmallFileFault::NotRegular:
      throw EInOutError(path + " is not a regular file");
    case files::SmallFileFault::NotRead:
      throw EInOutError("Cannot read file " + path);
    case files::SmallFileFault::TooLarge:
      break;
  }
  throw EInOutError(path + " is larger than 64 KiB");
}

// Made empty with mode 0600 first: the replacement keeps the mode of the file it replaces.
void SaveBoardPlayers(const std::filesystem::path& folder, const BoardPlayers& players) {
  std::error_code error;
  // With an error_code argument a failure here does not throw.
  std::filesystem::create_directories(folder, error);
  const std::string path = (folder / kBoardPlayerFile).string();
  // Never through a link, and never waiting on a FIFO put in its place.
  const int made =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  // The mode given to open counts only when the file is created, so fchmod narrows one that
  // already exists. Without O_TRUNC its old content stays until the replacement below.
  if (made >= 0) {
    struct stat info {};
    // Checking and changing through the descriptor keeps both on the same file, whatever happens
    // to the path meanwhile.
    if (::fstat(made, &info) == 0 && S_ISREG(info.st_mode)) ::fchmod(made, 0600);
    ::close(made);
  }
  scores::ReplaceFileContent(path, BoardPlayersText(players), scores::SystemFileOps());
}

std::filesystem::path BoardPlayerFolder() {
  const auto user = UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  // The fallback is the working folder at the time of the call, so changing it between a load and
  // a save would lead to another file.
  return user ? *user : std::filesystem::current_path();
}

}  // namespace zumbra::app
