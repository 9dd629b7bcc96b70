// A score line reads back as exactly the number it holds, and anything that is not one is
// refused with the line quoted whole.

#include "scores/score_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include "support/errors.h"

namespace zumbra::scores {
namespace {

// A score text as a test name, its blanks and signs spelt out: " -$10" is space_minus_hex_10.
// Digits alone get a word in front, or ctest would take them for the case's index.
std::string NameOfText(const std::string& text) {
  // GoogleTest allows only letters, digits and underscores in a case name, so each other character
  // used in the texts below needs a word here.
  const std::map<char, std::string> spelt = {{' ', "space"}, {'\t', "tab"}, {'+', "plus"},
                                             {'-', "minus"}, {'$', "hex"},   {'.', "point"}};
  std::string name;
  for (const char ch : text) {
    const auto word = spelt.find(ch);
    if (word == spelt.end()) {
      name += ch;
    } else {
      // A word brings its own underscores but adds none at the start or after another word: "1.5"
      // becomes 1_point_5.
      name += (name.empty() || name.back() == '_' ? "" : "_") + word->second + "_";
    }
  }
  // A text that ends in a spelt character leaves a loose underscore: "0 " gives 0_space_ and then
  // 0_space.
  if (!name.empty() && name.back() == '_') name.pop_back();
  if (name.empty()) return "empty";
  // "007" becomes plain_007, while "12a" has a letter and stays as it is.
  return name.find_first_not_of("0123456789") == std::string::npos ? "plain_" + name : name;
}

struct Accepted {
  std::string text;
  std::int32_t value;
};
// PrintToString puts quotes around the text, so that leading blanks show in a failure message.
void PrintTo(const Accepted& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class ScoreTextAcceptedTest : public ::testing::TestWithParam<Accepted> {};

TEST_P(ScoreTextAcceptedTest, ReadsTheValue) {
  EXPECT_EQ(ScoreFromText(GetParam().text), GetParam().value);
}

// Decimal texts must fit the signed 32-bit range, but hex digits give the bit pattern, so
// $FFFFFFFF is -1 and $80000000 the lowest value. Leading zeros do not count towards the size:
// $000000001 has nine digits and is still 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScoreTextAcceptedTest,
    ::testing::Values(
        Accepted{"250", 250}, Accepted{" 0", 0}, Accepted{"0", 0}, Accepted{"   42", 42},
        Accepted{"+7", 7}, Accepted{"-7", -7}, Accepted{"  -15", -15}, Accepted{"-0", 0},
        Accepted{"007", 7}, Accepted{"2147483647", 2147483647},
        Accepted{"-2147483648", std::numeric_limits<std::int32_t>::min()}, Accepted{"$ff", 255},
        Accepted{"$FF", 255}, Accepted{"$aBc", 0xABC}, Accepted{"-$10", -16}, Accepted{" +$1", 1},
        Accepted{"$7FFFFFFF", 2147483647}, Accepted{"$FFFFFFFF", -1},
        Accepted{"$80000000", std::numeric_limits<std::int32_t>::min()}, Accepted{"$000000001", 1}),
    [](const auto& info) { return NameOfText(info.param.text); });

class ScoreTextRefusedTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ScoreTextRefusedTest, RefusesWithTheWholeLineQuoted) {
  const std::string& text = GetParam();
  try {
    ScoreFromText(text);
    // Reached only when nothing was thrown; an exception of another type passes the catch and
    // fails the case as well.
    FAIL() << "'" << text << "' was read as a number";
  } catch (const EConvertError& error) {
    EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a valid integer value");
  }
}

// Blanks are refused after the number or between sign and digits, and a tab is refused even in
// front. 2147483648 and -2147483649 lie one past either end, and $100000000 needs 33 bits.
INSTANTIATE_TEST_SUITE_P(Texts, ScoreTextRefusedTest,
                         ::testing::Values("", "   ", "0 ", "12a", "+", "-", "$", "-$", "+ 1",
                                           "\t1", "1.5", "2147483648", "-2147483649", "$100000000",
                                           "$G", "0x10", "1e3", "99999999999"),
                         [](const auto& info) { return NameOfText(info.param); });

TEST(ScoreTextMessageTest, EmptyLineGivesTwoQuotesWithNothingBetween) {
  EXPECT_THROW(
      {
        try {
          ScoreFromText("");
        } catch (const EConvertError& error) {
          EXPECT_STREQ(error.what(), "'' is not a valid integer value");
          // Thrown again so that EXPECT_THROW still sees the exception after its message was
          // checked.
          throw;
        }
      },
      EConvertError);
}

TEST(ScoreTextWriteTest, WritesPlainDigitsWithNoBlank) {
  EXPECT_EQ(ScoreToText(250), "250");
  EXPECT_EQ(ScoreToText(10), "10");
  EXPECT_EQ(ScoreToText(-5), "-5");
  // The lowest value has no positive counterpart in 32 bits, so writing it by negating it first
  // would overflow.
  EXPECT_EQ(ScoreToText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

}  // namespace
}  // namespace zumbra::scores
