// The error report shows exactly the text the player must see: the message and a full stop,
// the raise site for range errors, at most 255 characters, and nothing for the silent abort.

#include "support/error_report.h"

#include <gtest/gtest.h>

#include <string>

#include "support/errors.h"

namespace zumbra::support {
namespace {

// Builds exception objects directly, passes them to ErrorReportText and compares the optional
// string that comes back; nothing is thrown and no box is opened. Later tests call the helpers on
// their own: the cut to a length, the printing of an address and the numbering of a source file.
// The range error test depends on one of those helpers, since it works out the expected site from
// UnitNumber and the current line.
TEST(ErrorReportText, AddsOneFullStopWhateverTheMessageEndsWith) {
  struct Case {
    std::string message;
    std::string shown;
  };
  const Case cases[] = {
      {"Cannot open file zuhigh.dat", "Cannot open file zuhigh.dat."},
      {"Already a sentence.", "Already a sentence.."},
      {"", "."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorReportText(EInOutError(c.message)), c.shown) << c.message;
  }
}

TEST(ErrorReportText, NamesAMissingBitmap) {
  EXPECT_EQ(ErrorReportText(EResNotFound("Cannot find the bitmap BEE7")),
            "Cannot find the bitmap BEE7.");
}

TEST(ErrorReportText, ReportsAnyStandardError) {
  EXPECT_EQ(ErrorReportText(std::out_of_range("vector")), "vector.");
}

TEST(ErrorReportText, SilentAbortShowsNothing) {
  // An empty optional, not an empty string: an empty message still yields ".", so the two cases
  // stay apart.
  EXPECT_EQ(ErrorReportText(EAbort()), std::nullopt);
}

TEST(ErrorReportText, RangeErrorShowsWhereItWasRaised) {
  // The error must be built on the very next line, because its expected site is this line plus
  // one. A line put between them breaks the test.
  const int line = __LINE__ + 1;
  const ERangeError error("Range check error");
  // Four digits, a colon, four digits and the closing null make exactly ten.
  char site[10];
  std::snprintf(site, sizeof site, "%04X:%04X", UnitNumber(__FILE__), line);
  EXPECT_EQ(ErrorReportText(error), "Range check error at " + std::string(site) + ".");
}

TEST(ErrorReportText, CutsTo255Characters) {
  const std::string exactly(255, 'm');
  // The full stop would be character 256, so it is the part that is cut.
  EXPECT_EQ(ErrorReportText(EConvertError(exactly)), exactly) << "no room for the full stop";
  EXPECT_EQ(ErrorReportText(EConvertError(std::string(254, 'm'))), std::string(254, 'm') + ".");
  EXPECT_EQ(ErrorReportText(EConvertError(std::string(400, 'm'))), exactly);
}

TEST(ErrorReportText, RangeErrorSiteIsCutAwayWithTheRest) {
  // 250 characters plus the four of " at " make 254, which leaves room for one character of the
  // site.
  const auto text = ErrorReportText(ERangeError(std::string(250, 'r')));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->size(), 255u);
  EXPECT_TRUE(text->starts_with(std::string(250, 'r') + " at "));
}

TEST(CutErrorText, NeverSplitsAUtf8Character) {
  // 254 ASCII bytes, then a two-byte character that would straddle the limit.
  const std::string text = std::string(254, 'a') + "\xC3\xA9" + "tail";
  // The two-byte character would end at byte 256, so the cut falls back to 254 and the tail goes
  // too.
  EXPECT_EQ(CutErrorText(text), std::string(254, 'a'));
}

TEST(FormatCodeAddress, PrintsTwoGroupsOfFourUpperCaseHexDigits) {
  EXPECT_EQ(FormatCodeAddress({0x0001, 0x2A3C}), "0001:2A3C");
  EXPECT_EQ(FormatCodeAddress({}), "0000:0000");
  EXPECT_EQ(FormatCodeAddress({0xFFFF, 0x00AB}), "FFFF:00AB");
}

TEST(LogicalCodeAddress, AnUnknownSiteIsNull) {
  const auto site = std::source_location();
  EXPECT_EQ(FormatCodeAddress(LogicalCodeAddress(site)), "0000:0000");
}

TEST(UnitNumber, DependsOnTheFileNameOnly) {
  EXPECT_EQ(UnitNumber("/home/a/zumbra/src/game/tick.cpp"), UnitNumber("/tmp/b/game/tick.cpp"));
  EXPECT_EQ(UnitNumber("C:\\build\\tick.cpp"), UnitNumber("tick.cpp"));
  EXPECT_NE(UnitNumber("tick.cpp"), UnitNumber("bees.cpp"));
}

TEST(UnitNumber, IsNeverTheNullOrTheReservedSegment) {
  // A sample of 5000 names, enough to meet many different numbers but not every possible one.
  for (int i = 0; i < 5000; ++i) {
    const auto unit = UnitNumber("unit" + std::to_string(i) + ".cpp");
    EXPECT_NE(unit, 0);
    EXPECT_NE(unit, 0xFFFF);
  }
}

}  // namespace
}  // namespace zumbra::support
