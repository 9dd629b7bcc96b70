// A name cut to the line limit never ends in the middle of a character, loses no more than
// the character the limit falls in, and never carries a line break into the table.

#include "scores/utf8_cut.h"

#include <gtest/gtest.h>

#include <string>

#include "scores/name_line.h"
#include "support/case_names.h"

namespace zumbra::scores {
namespace {

// Drives CutAtCharBoundary through a table of texts and byte limits, then feeds typed names to
// NameLineFromTyped to see the same cut and the replaced line breaks. Texts are built from raw
// bytes, so a limit counts bytes and not characters. Rows with whole UTF-8 characters fix where
// the cut must move back; rows with malformed bytes fix that it stays at the limit when no
// complete character crosses it.
struct CutCase {
  const char* what;
  std::string text;
  std::size_t limit;
  std::string expected;
};
// GoogleTest finds this through the namespace of CutCase, so the two must stay together; without
// it a failing row is printed as raw bytes.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.what; }

class Utf8CutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(Utf8CutTest, CutsAtACharacterBoundary) {
  EXPECT_EQ(CutAtCharBoundary(GetParam().text, GetParam().limit), GetParam().expected)
      << GetParam().what;
}

const std::string kE = "\xC3\xA9";            // é, two bytes
const std::string kEuro = "\xE2\x82\xAC";     // €, three bytes
const std::string kBee = "\xF0\x9F\x90\x9D";  // 🐝, four bytes

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8CutTest,
    ::testing::Values(
        CutCase{"short text is kept", "ANN", 255, "ANN"},
        CutCase{"exactly the limit is kept", std::string(255, 'a'), 255, std::string(255, 'a')},
        CutCase{"plain text is cut at the limit", std::string(300, 'a'), 255,
                std::string(255, 'a')},
        CutCase{"two-byte char across the limit", "ab" + kE, 3, "ab"},
        CutCase{"two-byte char ending at the limit", "a" + kE + "b", 3, "a" + kE},
        CutCase{"three-byte char, cut after its first byte", "a" + kEuro, 2, "a"},
        CutCase{"three-byte char, cut after its second byte", "a" + kEuro, 3, "a"},
        CutCase{"four-byte char, cut after its third byte", "a" + kBee + "z", 4, "a"},
        CutCase{"four-byte char ending at the limit", "a" + kBee + "z", 5, "a" + kBee},
        CutCase{"many accents at the 255 limit",
                [] {
                  std::string s;
                  for (int i = 0; i < 200; ++i) s += kE;
                  return s;
                }(),
                255,
                [] {
                  std::string s;
                  // 127 accents fill 254 bytes; the limit of 255 falls inside the 128th, which
                  // goes whole.
                  for (int i = 0; i < 127; ++i) s += kE;
                  return s;
                }()},
        CutCase{"stray continuation bytes are cut at the limit", "ab\xA9\xA9\xA9", 3, "ab\xA9"},
        CutCase{"8-bit text is cut at the limit", "caf\xE9 ol\xE9", 4, "caf\xE9"},
        CutCase{"a lead without its continuation is cut at the limit", "ab\xC3z", 3, "ab\xC3"},
        CutCase{"limit zero", "abc", 0, ""}),
    zumbra::testing::kNameByWhat);

TEST(NameLineTest, LineBreaksInATypedNameBecomeBlanks) {
  // Each line-break character gives one blank, so "\r\n" leaves two.
  EXPECT_EQ(NameLineFromTyped("AN\nN\r\nX"), "AN N  X");
}

TEST(NameLineTest, TypedNameIsCutBetweenCharacters) {
  // 254 letters and a two-byte é make 256 bytes, so the é is dropped whole and not halved.
  EXPECT_EQ(NameLineFromTyped(std::string(254, 'a') + kE), std::string(254, 'a'));
  EXPECT_EQ(NameLineFromTyped("Zo" + kE), "Zo" + kE);
}

}  // namespace
}  // namespace zumbra::scores
