// OK's save never loses a row another game saved meanwhile: the new row goes into the table
// the file holds at that moment, under the folder's lock, unless Clear started a new table.

#include "scores/table_save.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "work_dir.h"

namespace zumbra::scores {
namespace {

using testing::ReadBytes;
using testing::ScopedWorkDir;
using testing::WriteBytes;

using Column = testing::TableColumn;
using testing::TableOf;

// What the file held when the showing read it, and the showing's table with ANN at rank 1.
const HighScoreList kRead =
    TableOf({"A", "B", "C", "D", "E", "F"}, {"500", "400", "300", "200", "100", "50"});
const HighScoreList kShown =
    TableOf({"ANN", "A", "B", "C", "D", "E"}, {"1000", "500", "400", "300", "200", "100"});
// The file after another game saved BOB with 450 while the showing was open.
const HighScoreList kBobSaved =
    TableOf({"A", "BOB", "B", "C", "D", "E"}, {"500", "450", "400", "300", "200", "100"});

struct Case {
  const char* name;
  std::optional<HighScoreList> file;  // nothing: no file
  HighScoreList shown;
  std::optional<NewRow> row;
  bool start_over;
  HighScoreList written;
};

const Case kCases[] = {
    {"AnotherGamesRowStays", kBobSaved, kShown, NewRow{1000, "ANN"}, false,
     TableOf({"ANN", "A", "BOB", "B", "C", "D"}, {"1000", "500", "450", "400", "300", "200"})},
    {"ARowPushedOutMeanwhileIsNotPlaced",
     TableOf({"P", "Q", "R", "S", "T", "U"}, {"9000", "8000", "7000", "6000", "5000", "4000"}),
     kShown, NewRow{1000, "ANN"}, false,
     TableOf({"P", "Q", "R", "S", "T", "U"}, {"9000", "8000", "7000", "6000", "5000", "4000"})},
    {"WithoutANewRowTheFilesTableStays", kBobSaved, kRead, std::nullopt, false, kBobSaved},
    {"WithoutAFileTheShownTableIsWritten", std::nullopt, kShown, NewRow{1000, "ANN"}, false,
     kShown},
    {"AfterClearTheShownTableIsWritten", kBobSaved,
     TableOf({"ANN", " ", " ", " ", " ", " "}, {"0", "0", "0", "0", "0", "0"}), NewRow{1000, "ANN"},
     true, TableOf({"ANN", " ", " ", " ", " ", " "}, {"0", "0", "0", "0", "0", "0"})},
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class TableSaveTest : public ::testing::TestWithParam<Case> {
 protected:
  ScopedWorkDir dir_;
};

TEST_P(TableSaveTest, WritesAndReturns) {
  const Case& c = GetParam();
  if (c.file) WriteBytes(kHighScoreFileName, c.file->Text());
  const HighScoreList returned = SaveTable(kHighScoreFileName, c.shown, c.row, c.start_over);
  EXPECT_EQ(ReadBytes(kHighScoreFileName), c.written.Text());
  EXPECT_EQ(returned.Text(), c.written.Text());
}

INSTANTIATE_TEST_SUITE_P(Cases, TableSaveTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TableSaveLock, ASaveWaitsForTheOneUnderWayAndPlacesIntoWhatItWrote) {
  ScopedWorkDir dir;
  WriteBytes(kHighScoreFileName, kRead.Text());
  // Another game's save under way: it holds the folder's lock and has not written yet.
  const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(::flock(folder, LOCK_EX), 0);
  std::thread ours([] { SaveTable(kHighScoreFileName, kShown, NewRow{1000, "ANN"}, false); });
  // Without the lock our save would be done long before this write and BOB would take its place.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  WriteBytes(kHighScoreFileName, kBobSaved.Text());
  ::close(folder);
  ours.join();
  EXPECT_EQ(ReadBytes(kHighScoreFileName),
            TableOf({"ANN", "A", "BOB", "B", "C", "D"}, {"1000", "500", "450", "400", "300", "200"})
                .Text());
}

}  // namespace
}  // namespace zumbra::scores
