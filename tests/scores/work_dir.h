#pragma once
// A fresh empty directory made current for one test and removed afterwards, so every test
// meets zuhigh.dat exactly as it left it itself; the two tables the save tests use, the old
// one and the new one saved over it; and a table made of its six names and six scores.

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "scores/high_score_list.h"

namespace zumbra::scores::testing {

using TableColumn = std::array<std::string, 6>;

inline HighScoreList TableOf(const TableColumn& names, const TableColumn& scores) {
  HighScoreList list;
  for (int i = 0; i < 6; ++i) {
    list.SetLines(i, names[i]);
    list.SetLines(i + 6, scores[i]);
  }
  return list;
}

class ScopedWorkDir {
 public:
  ScopedWorkDir() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zumbra-scores-XXXXXX");
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path_ = ::mkdtemp(buffer.data());
    std::filesystem::current_path(path_);
  }
  ~ScopedWorkDir() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScopedWorkDir(const ScopedWorkDir&) = delete;
  ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Names of everything in the directory, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

inline void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The table in zuhigh.dat before a save.
inline const std::string kOldTable =
    "OLD\r\n \r\n \r\n \r\n \r\n \r\n900\r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n\r\n";

// A table led by name with 1000 points, as a save writes it.
inline HighScoreList TableWithLeader(const std::string& name) {
  HighScoreList list;
  list.SetLines(0, name);
  list.SetLines(6, "1000");
  return list;
}

// The table a save test writes over kOldTable.
inline HighScoreList NewTable() {
  return TableWithLeader("NEW");
}

}  // namespace zumbra::scores::testing
