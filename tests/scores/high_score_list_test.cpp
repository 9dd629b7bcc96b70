// The table's file must come back exactly as it was read: same bytes, same shape, only the
// replaced lines changed, and a file that cannot be read leaves the list alone.

#include "scores/high_score_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "support/case_names.h"
#include "support/errors.h"
#include "work_dir.h"

namespace zumbra::scores {
namespace {

using testing::ReadBytes;
using testing::ScopedWorkDir;
using testing::WriteBytes;

const std::string kDefaultBytes =
    " \r\n \r\n \r\n \r\n \r\n \r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n\r\n";

// The table with ANN 250 at rank 1 and its other rows default.
const std::string kAnnBytes =
    "ANN\r\n \r\n \r\n \r\n \r\n \r\n250\r\n 0\r\n 0\r\n 0\r\n 0\r\n 0\r\n\r\n";

class HighScoreFileTest : public ::testing::Test {
 protected:
  // Loads `bytes`, replaces lines 0 to 11 with the texts they already read as, and saves.
  std::string RoundTrip(const std::string& bytes) {
    WriteBytes(kHighScoreFileName, bytes);
    HighScoreList list;
    list.LoadFromFile(kHighScoreFileName);
    // Setting lines the file lacks has no effect, so a short file passes through this loop without
    // growing.
    for (int i = 0; i < 12; ++i) list.SetLines(i, list.Lines(i));
    list.SaveToFile(kHighScoreFileName);
    return ReadBytes(kHighScoreFileName);
  }

  ScopedWorkDir dir_;
};

TEST_F(HighScoreFileTest, NewListSavesTheFortyFourDefaultBytes) {
  HighScoreList().SaveToFile(kHighScoreFileName);
  const std::string saved = ReadBytes(kHighScoreFileName);
  EXPECT_EQ(saved.size(), 44u);
  EXPECT_EQ(saved, kDefaultBytes);
}

TEST_F(HighScoreFileTest, DefaultLinesAreBlankNamesAndBlankZeroScores) {
  const HighScoreList list;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list.Lines(i), " ");
  for (int i = 6; i < 12; ++i) EXPECT_EQ(list.Lines(i), " 0");
  EXPECT_EQ(list.Lines(12), "");
  EXPECT_EQ(list.LineCount(), 14);
}

TEST_F(HighScoreFileTest, AnnWithTwoHundredFiftyIsFortySevenBytes) {
  HighScoreList list;
  list.SetLines(0, "ANN");
  list.SetLines(6, "250");
  list.SaveToFile(kHighScoreFileName);
  const std::string saved = ReadBytes(kHighScoreFileName);
  // "ANN" is 2 bytes longer than " " and "250" 1 byte longer than " 0": 44 + 3 = 47.
  EXPECT_EQ(saved.size(), 47u);
  EXPECT_EQ(saved, kAnnBytes);
}

// One file content and the bytes expected after a round trip; they differ only where lone CR or LF
// breaks become CR LF.
struct ShapeCase {
  const char* what;
  std::string on_disk;
  std::string saved_back;
};
// GoogleTest finds this by argument type and prints the case by its text instead of its raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.what; }

// Joins the file fixture with the parameter, so the parameterized test can call RoundTrip.
class HighScoreShapeTest : public HighScoreFileTest,
                           public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(HighScoreShapeTest, KeepsItsShapeThroughLoadAndSave) {
  EXPECT_EQ(RoundTrip(GetParam().on_disk), GetParam().saved_back);
}

// Has no break after the last score, so that each case adds the ending it is about.
const std::string kTwelveLines = "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n6\r\n5\r\n4\r\n3\r\n2\r\n1";

// Only CR followed by LF is a single break, so "A\n\rB" has an empty line in the middle. The NUL
// case passes the length 6 because a string built from the bare literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Shapes, HighScoreShapeTest,
    ::testing::Values(
        ShapeCase{"ends after the last score's break", kTwelveLines + "\r\n",
                  kTwelveLines + "\r\n"},
        ShapeCase{"ends right after the last score", kTwelveLines, kTwelveLines},
        ShapeCase{"keeps lines after line 11", kTwelveLines + "\r\nnote\r\n\r\nmore",
                  kTwelveLines + "\r\nnote\r\n\r\nmore"},
        ShapeCase{"lone LF breaks come back as CR LF", "A\nB\n\n1\n", "A\r\nB\r\n\r\n1\r\n"},
        ShapeCase{"lone CR breaks come back as CR LF", "A\rB\r\r1\r", "A\r\nB\r\n\r\n1\r\n"},
        ShapeCase{"LF CR is two breaks", "A\n\rB", "A\r\n\r\nB"},
        ShapeCase{"a NUL byte is kept", std::string("A\0B\r\n1", 6), std::string("A\0B\r\n1", 6)},
        ShapeCase{"an empty file stays empty", "", ""}),
    zumbra::testing::kNameByWhat);

TEST_F(HighScoreFileTest, LoneLineFeedsReadAsTheSameLinesAsCrLf) {
  WriteBytes("lf.dat", "X\nY\n");
  WriteBytes("crlf.dat", "X\r\nY\r\n");
  HighScoreList lf;
  HighScoreList crlf;
  lf.LoadFromFile("lf.dat");
  crlf.LoadFromFile("crlf.dat");
  EXPECT_EQ(lf.Text(), crlf.Text());
  // "X", "Y" and the empty line after the final break.
  EXPECT_EQ(lf.LineCount(), 3);
}

TEST_F(HighScoreFileTest, TenLinesWithoutFinalBreakNeverGrow) {
  const std::string ten = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n1\r\n2\r\n3\r\n4";
  WriteBytes(kHighScoreFileName, ten);
  HighScoreList list;
  list.LoadFromFile(kHighScoreFileName);
  EXPECT_EQ(list.Lines(10), "");
  EXPECT_EQ(list.Lines(11), "");
  list.SetLines(10, "99");
  list.SetLines(11, "98");
  list.SaveToFile(kHighScoreFileName);
  EXPECT_EQ(ReadBytes(kHighScoreFileName), ten);
}

TEST_F(HighScoreFileTest, TenLinesWithFinalBreakHaveAnEmptyEleventhLine) {
  WriteBytes(kHighScoreFileName, "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n1\r\n2\r\n3\r\n4\r\n");
  HighScoreList list;
  list.LoadFromFile(kHighScoreFileName);
  list.SetLines(10, "99");
  list.SetLines(11, "98");
  list.SaveToFile(kHighScoreFileName);
  EXPECT_EQ(ReadBytes(kHighScoreFileName), "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n1\r\n2\r\n3\r\n4\r\n99");
}

TEST_F(HighScoreFileTest, WritesOutsideTheListChangeNothing) {
  HighScoreList list;
  list.SetLines(-1, "x");
  list.SetLines(14, "x");
  EXPECT_EQ(list.Lines(-1), "");
  EXPECT_EQ(list.Lines(1000), "");
  EXPECT_EQ(list.Text(), kDefaultBytes);
}

TEST_F(HighScoreFileTest, LongLineReadsAsItsFirst255ButIsSavedWhole) {
  const std::string long_name(300, 'n');
  // substr(3) cuts off the default first line, a blank and its CR LF, and the long name takes its
  // place.
  WriteBytes(kHighScoreFileName, long_name + "\r\n" + kDefaultBytes.substr(3));
  HighScoreList list;
  list.LoadFromFile(kHighScoreFileName);
  EXPECT_EQ(list.Lines(0), long_name.substr(0, 255));
  // Changing another line must not shorten the long one; the limit of 255 applies to what Lines
  // returns, not to what was loaded.
  list.SetLines(6, "10");
  list.SaveToFile(kHighScoreFileName);
  // 302 is the 300 letters and their CR LF.
  EXPECT_EQ(ReadBytes(kHighScoreFileName).substr(0, 302), long_name + "\r\n");
}

TEST_F(HighScoreFileTest, WrittenTextIsCutTo255Bytes) {
  HighScoreList list;
  list.SetLines(0, std::string(300, 'w'));
  // 255 letters and the break make 257 bytes. Unlike a loaded line, a text given to SetLines loses
  // its tail for good.
  EXPECT_EQ(list.Text().substr(0, 257), std::string(255, 'w') + "\r\n");
}

TEST_F(HighScoreFileTest, ReadsAFileOfExactly32758Bytes) {
  // 32756 letters and a break of 2 bytes: the largest size that is still read.
  const std::string bytes = std::string(32758 - 2, 'x') + "\r\n";
  WriteBytes(kHighScoreFileName, bytes);
  HighScoreList list;
  list.LoadFromFile(kHighScoreFileName);
  EXPECT_EQ(list.Text(), bytes);
}

TEST_F(HighScoreFileTest, RefusesAFileOf32759BytesAndKeepsTheList) {
  // One byte over the limit.
  WriteBytes(kHighScoreFileName, std::string(32759, 'x'));
  HighScoreList list;
  // A marker that differs from the default, so a load that cleared or reset the list before
  // failing would show.
  list.SetLines(0, "kept");
  try {
    list.LoadFromFile(kHighScoreFileName);
    FAIL() << "an oversized file was read";
  } catch (const EInOutError& error) {
    EXPECT_STREQ(error.what(), "Text greater than 32K");
  }
  EXPECT_EQ(list.Lines(0), "kept");
}

TEST_F(HighScoreFileTest, MissingFileCannotBeOpened) {
  HighScoreList list;
  try {
    list.LoadFromFile(kHighScoreFileName);
    FAIL() << "a missing file was read";
  } catch (const EInOutError& error) {
    EXPECT_STREQ(error.what(), "Cannot open file zuhigh.dat");
  }
  // The failed load left the default text in place.
  EXPECT_EQ(list.Text(), kDefaultBytes);
}

TEST_F(HighScoreFileTest, OnlyARegularFileExists) {
  EXPECT_FALSE(FileExists(kHighScoreFileName));
  ::mkdir(kHighScoreFileName, 0755);
  EXPECT_FALSE(FileExists(kHighScoreFileName));
  // An empty file counts as existing; its size plays no part.
  WriteBytes("other.dat", "");
  EXPECT_TRUE(FileExists("other.dat"));
}

// What may lie in the table's place instead of a regular file; each is refused at once, a
// FIFO without a writer included (the test binary's kill timeout catches a wait).
struct NotAFile {
  // Also used as the test's name suffix, so it may hold only letters, digits and underscores.
  const char* name;
  // A plain function pointer, which the lambdas below can convert to because they capture nothing.
  void (*make)();
};

// The device case goes through a link: /dev/zero never reaches an end, so reading it to the end
// would not finish.
const NotAFile kNotAFile[] = {
    {"Directory", [] { ::mkdir(kHighScoreFileName, 0755); }},
    {"Fifo", [] { ::mkfifo(kHighScoreFileName, 0644); }},
    {"LinkToADevice", [] { ::symlink("/dev/zero", kHighScoreFileName); }},
};

void PrintTo(const NotAFile& kind, std::ostream* out) {
  *out << kind.name;
}

class NotAFileTest : public HighScoreFileTest, public ::testing::WithParamInterface<NotAFile> {};

TEST_P(NotAFileTest, InThePlaceOfTheTableCannotBeOpened) {
  // Called in the test body, when the fixture's folder already exists, so the relative name is
  // created there.
  GetParam().make();
  HighScoreList list;
  list.SetLines(0, "kept");
  try {
    list.LoadFromFile(kHighScoreFileName);
    FAIL() << "read as a table";
  } catch (const EInOutError& error) {
    // The same message as for a missing file; the kind of object found is not told.
    EXPECT_STREQ(error.what(), "Cannot open file zuhigh.dat");
  }
  EXPECT_EQ(list.Lines(0), "kept");
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAFileTest, ::testing::ValuesIn(kNotAFile),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zumbra::scores
