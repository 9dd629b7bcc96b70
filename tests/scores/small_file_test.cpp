// A small file is read whole only when it is a regular file within its limit; anything else is
// refused at once, even a FIFO nobody writes to, with the step that failed and no bytes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "files/regular_file.h"
#include "work_dir.h"

namespace zumbra::files {
namespace {

using scores::testing::ScopedWorkDir;
using scores::testing::WriteBytes;

constexpr std::size_t kLimit = 8;

struct Case {
  const char* name;
  std::function<std::string()> make;  // puts the file in place and answers its path
  SmallFileFault fault;
  std::string bytes;
};

std::string Written(const std::string& bytes) {
  WriteBytes("file", bytes);
  return "file";
}

const Case kCases[] = {
    {"an_empty_file", [] { return Written(""); }, SmallFileFault::None, ""},
    {"a_file_at_the_limit", [] { return Written("12345678"); }, SmallFileFault::None, "12345678"},
    {"a_file_past_the_limit", [] { return Written("123456789"); }, SmallFileFault::TooLarge, ""},
    {"no_file", [] { return std::string("missing"); }, SmallFileFault::NotOpened, ""},
    {"a_folder",
     [] {
       std::filesystem::create_directory("folder");
       return std::string("folder");
     },
     SmallFileFault::NotRegular, ""},
    {"a_fifo",
     [] {
       ::mkfifo("fifo", 0600);
       return std::string("fifo");
     },
     SmallFileFault::NotRegular, ""},
    {"a_device", [] { return std::string("/dev/zero"); }, SmallFileFault::NotRegular, ""},
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class SmallFileRead : public ::testing::TestWithParam<Case> {
 protected:
  ScopedWorkDir dir;
};

TEST_P(SmallFileRead, GivesTheWholeFileOrTheStepThatFailed) {
  const Case& c = GetParam();
  const SmallFile read = ReadSmallFile(c.make(), kLimit);
  EXPECT_EQ(read.fault, c.fault);
  EXPECT_EQ(read.bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, SmallFileRead, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zumbra::files
