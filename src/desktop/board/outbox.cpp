/*
 * Keeps replays as files in one folder, with no list in memory: Waiting reads the folder afresh at
 * each call. The sorted names stand for the order of play, so the padding in NewName and the test
 * in IsOutboxName must change together. Add makes the folder, writes the new file and only then
 * trims the oldest.
 */
#include "desktop/board/outbox.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <system_error>
#include <utility>

#include "files/file_replace.h"
#include "files/regular_file.h"
#include "files/temporary_files.h"

namespace zumbra::app {
namespace {

// A board takes no more than this; a larger file there is not one of ours.
constexpr std::size_t kMaxOutboxBytes = std::size_t{1} << 20;

// "game-", sixteen digits of the milliseconds since 1970 and a number for the games of one
// millisecond: the names sort as the games were played.
bool IsOutboxName(const std::string& name) {
  // 5 for the prefix, 16 digits, a hyphen, 3 digits and 4 for the ending make 29. The digits
  // themselves are not checked.
  return name.size() == 29 && name.starts_with("game-") && name.ends_with(".zrp");
}

}  // namespace

std::string Outbox::NewName() const {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  char name[48];
  std::error_code error;
  for (int n = 1; n < 1000; ++n) {
    std::snprintf(name, sizeof name, "game-%016lld-%03d.zrp", static_cast<long long>(now.count()),
                  n);
    // A second game in the same millisecond finds 001 in use and gets 002. When the check itself
    // fails, exists returns false and the name is taken as free.
    if (!std::filesystem::exists(folder_ / name, error)) break;
  }
  return name;
}

std::string Outbox::Add(const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) {
    std::cerr << "zumbra: replay not kept for the board: " << error.message() << '\n';
    return {};
  }
  scores::RemoveAllStaleTemporaries(folder_.string());
  const std::string name = NewName();
  try {
    scores::ReplaceFileContent((folder_ / name).string(), text, scores::SystemFileOps());
  } catch (const std::exception& failure) {
    std::cerr << "zumbra: replay not kept for the board: " << failure.what() << '\n';
    return {};
  }
  const std::vector<std::string> waiting = Waiting();
  // The new file is already counted here. With 102 waiting and a limit of 100, i takes 0 and 1 and
  // the two oldest go; a subtraction from the unsigned size would wrap round for a short list.
  for (std::size_t i = 0; i + kOutboxGames < waiting.size(); ++i) Remove(waiting[i]);
  return name;
}

std::vector<std::string> Outbox::Waiting() const {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that is missing or cannot be opened gives an empty range through the error code, so
  // nothing is waiting.
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    if (IsOutboxName(name) && entry.is_regular_file(error)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Outbox::Text(const std::string& name) const {
  files::SmallFile file = files::ReadSmallFile((folder_ / name).string(), kMaxOutboxBytes);
  if (file.fault != files::SmallFileFault::None) return {};
  // A member of a local is not moved by a plain return; without the move the whole text would be
  // copied.
  return std::move(file.bytes);
}

void Outbox::Remove(const std::string& name) {
  std::error_code error;
  std::filesystem::remove(folder_ / name, error);
}

}  // namespace zumbra::app
