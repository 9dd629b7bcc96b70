// A new score goes to the first row from the top whose score is lower, after any equal ones;
// the rows below move down with their names and the old rank 6 drops out.

#include "scores/placement.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "support/case_names.h"
#include "support/errors.h"
#include "work_dir.h"

namespace zumbra::scores {
namespace {

using Column = testing::TableColumn;
using testing::TableOf;

Column NamesOf(const HighScoreList& list) {
  Column names;
  for (int i = 0; i < 6; ++i) names[i] = list.Lines(i);
  return names;
}

Column ScoresOf(const HighScoreList& list) {
  Column scores;
  for (int i = 0; i < 6; ++i) scores[i] = list.Lines(i + 6);
  return scores;
}

const Column kNames = {"A", "B", "C", "D", "E", "F"};
const Column kDescending = {"500", "400", "300", "200", "100", "50"};
const Column kDefaultNames = {" ", " ", " ", " ", " ", " "};
// The leading blank is part of the stored text and stays in rows that merely move down.
const Column kDefaultScores = {" 0", " 0", " 0", " 0", " 0", " 0"};

struct PlacementCase {
  const char* what;
  Column scores_before;
  std::int32_t score;
  // The line that received the score, from 6 for rank 1 to 11 for rank 6, or nothing when the
  // score was not placed.
  std::optional<int> line;
  Column names_after;
  Column scores_after;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's description instead of
// its raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.what; }

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// PlaceNewScore writes the score but no name, so the placed row keeps the name it had, which also
// moves down with the old score.
TEST_P(PlacementTest, PutsTheScoreInItsRow) {
  const PlacementCase& c = GetParam();
  HighScoreList list = TableOf(kNames, c.scores_before);
  EXPECT_EQ(PlaceNewScore(list, c.score), c.line) << c.what;
  EXPECT_EQ(NamesOf(list), c.names_after) << c.what;
  EXPECT_EQ(ScoresOf(list), c.scores_after) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlacementTest,
    ::testing::Values(PlacementCase{"rank 1 moves every row down and drops F",
                                    kDescending,
                                    1000,
                                    6,
                                    {"A", "A", "B", "C", "D", "E"},
                                    {"1000", "500", "400", "300", "200", "100"}},
                      PlacementCase{"rank 4 comes after the equal 300",
                                    kDescending,
                                    300,
                                    9,
                                    {"A", "B", "C", "D", "D", "E"},
                                    {"500", "400", "300", "300", "200", "100"}},
                      PlacementCase{"rank 6 replaces only the last score",
                                    kDescending,
                                    51,
                                    11,
                                    kNames,
                                    {"500", "400", "300", "200", "100", "51"}},
                      PlacementCase{"equal to the lowest places nowhere", kDescending, 50,
                                    std::nullopt, kNames, kDescending},
                      PlacementCase{"first lower row wins in a table that does not descend",
                                    {"100", "900", "50", "40", "30", "20"},
                                    200,
                                    6,
                                    {"A", "A", "B", "C", "D", "E"},
                                    {"200", "100", "900", "50", "40", "30"}},
                      PlacementCase{"all scores equal: the new one comes below them all",
                                    {"10", "10", "10", "10", "10", "10"},
                                    10,
                                    std::nullopt,
                                    kNames,
                                    {"10", "10", "10", "10", "10", "10"}}),
    zumbra::testing::kNameByWhat);

TEST(PlacementDefaultTableTest, TenOnTheDefaultTableIsWrittenWithoutABlank) {
  HighScoreList list;
  EXPECT_EQ(PlaceNewScore(list, 10), 6);
  EXPECT_EQ(ScoresOf(list), (Column{"10", " 0", " 0", " 0", " 0", " 0"}));
  EXPECT_EQ(NamesOf(list), kDefaultNames);
}

// The default scores read as 0, and a score equal to a stored one does not beat it.
TEST(PlacementDefaultTableTest, ZeroDoesNotQualifyButTenDoes) {
  const HighScoreList list;
  EXPECT_FALSE(ScoreQualifies(list, 0));
  EXPECT_TRUE(ScoreQualifies(list, 10));
}

TEST(QualifyTest, NeedsToBeatAtLeastOneStoredScore) {
  const HighScoreList list = TableOf(kNames, kDescending);
  EXPECT_FALSE(ScoreQualifies(list, 50));
  EXPECT_FALSE(ScoreQualifies(list, -3));
  EXPECT_TRUE(ScoreQualifies(list, 51));
}

// Compared as unsigned numbers, the stored -1 would be the largest score and 0 would beat nothing.
TEST(QualifyTest, NegativeStoredScoresCompareSigned) {
  const HighScoreList list = TableOf(kNames, {"5", "4", "3", "2", "1", "-1"});
  EXPECT_TRUE(ScoreQualifies(list, 0));
  EXPECT_FALSE(ScoreQualifies(list, -1));
}

// Every score line is read, so a bad one below a qualifying one still stops the check.
TEST(QualifyTest, BadLineBelowAQualifyingOneStillThrows) {
  // The trailing blank makes the last line unreadable, while 100 already beats the first line.
  const HighScoreList list = TableOf(kNames, {"0", "0", "0", "0", "0", "0 "});
  try {
    ScoreQualifies(list, 100);
    FAIL() << "the bad last line was not read";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "'0 ' is not a valid integer value");
  }
}

// 10 does not beat 500, so the scan goes on to "x" and throws there; the rows may only be moved
// once the scan has found its place.
TEST(PlacementErrorTest, BadLineThrowsBeforeAnythingMoves) {
  HighScoreList list = TableOf(kNames, {"500", "x", "300", "200", "100", "50"});
  const std::string before = list.Text();
  EXPECT_THROW(PlaceNewScore(list, 10), EConvertError);
  EXPECT_EQ(list.Text(), before);
}

// 1000 beats the first line, so the scan ends before the empty one, which then drops out.
// ScoreQualifies differs here, as it reads all six lines.
TEST(PlacementErrorTest, BadLineBelowThePlacedRowIsNeverRead) {
  HighScoreList list = TableOf(kNames, {"500", "400", "300", "200", "100", ""});
  EXPECT_EQ(PlaceNewScore(list, 1000), 6);
}

}  // namespace
}  // namespace zumbra::scores
