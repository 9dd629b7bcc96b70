// The board's answers are believed only when every field is there, of its kind and in its
// range: an answer with one field wrong reads as no answer, never as part of one.

#include <gtest/gtest.h>

#include <QJsonDocument>

#include "desktop/board/board_answers.h"
#include "desktop/board/board_http.h"

namespace zumbra::app {
namespace {

// Hands JSON texts to the readers of the board's answers and checks whether, and with what values,
// they come back. Json turns a text into the object a reader takes; a text holding no object
// becomes an empty one, so the reader itself has to refuse it. The suites built on Case ask just
// whether a value was read, and the single tests look into the values. The last suite gives typed
// addresses to BoardBase, where an empty result means refused.
QJsonObject Json(const char* text) {
  return QJsonDocument::fromJson(text).object();
}

// The name becomes part of the test's name, so it must be unique within its suite and hold
// letters, digits or underscores, with no spaces.
struct Case {
  const char* name;
  const char* json;
  bool readable;
};
// GoogleTest finds this by the argument's namespace, so it must stay beside Case; without it a
// failure would print the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class SubmissionAnswerTest : public ::testing::TestWithParam<Case> {};
TEST_P(SubmissionAnswerTest, IsReadOnlyWhenWhole) {
  EXPECT_EQ(ReadSubmission(Json(GetParam().json)).has_value(), GetParam().readable);
}
// The status decides which other fields are needed: pending does with the id, rejected needs a
// reason, and accepted needs score, ticks and ranks. 4294967296 is 2 to the 32nd, one more than 32
// bits can hold. The list "[1, 2]" reaches the reader as an empty object.
INSTANTIATE_TEST_SUITE_P(
    Answers, SubmissionAnswerTest,
    ::testing::Values(
        Case{"Pending", R"({"id": 12, "status": "pending"})", true},
        Case{"Accepted",
             R"({"id": 1, "status": "accepted", "score": 5, "ticks": 9, "ranks": {"week": 2}})",
             true},
        Case{"Rejected", R"({"id": 1, "status": "rejected", "reason": "no"})", true},
        Case{"RejectedWithoutReason", R"({"id": 1, "status": "rejected"})", false},
        Case{"AcceptedWithoutRanks", R"({"id": 1, "status": "accepted", "score": 5, "ticks": 9})",
             false},
        Case{"ARankOfZero",
             R"({"id": 1, "status": "accepted", "score": 5, "ticks": 9, "ranks": {"week": 0}})",
             false},
        Case{"AScoreAsText",
             R"({"id": 1, "status": "accepted", "score": "5", "ticks": 9, "ranks": {}})", false},
        Case{"AFractionalScore",
             R"({"id": 1, "status": "accepted", "score": 5.5, "ticks": 9, "ranks": {}})", false},
        Case{"AScoreBeyond32Bits",
             R"({"id": 1, "status": "accepted", "score": 4294967296, "ticks": 9, "ranks": {}})",
             false},
        Case{"ANegativeId", R"({"id": -1, "status": "pending"})", false},
        Case{"AnUnknownStatus", R"({"id": 1, "status": "maybe"})", false},
        Case{"NoObjectAtAll", "[1, 2]", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The answer around a player names the player's rank; a rank that is no rank names none.
TEST(AroundAnswer, NamesThePlayersRankOnlyWhenItIsOne) {
  // The rank is JSON source, not a value, so a case can be a quoted text or null as well as a
  // number.
  const struct {
    const char* rank;
    std::int64_t read;
  } cases[] = {{"7", 7}, {"0", 0}, {"-3", 0}, {"\"7\"", 0}, {"7.5", 0}, {"null", 0}};
  for (const auto& c : cases) {
    const std::string text =
        std::string(R"({"board": "week", "total": 9, "entries": [], "rank": )") + c.rank + "}";
    // A bad rank costs only the rank: the table must still be read, with 0 standing for no rank.
    const auto table = ReadBoardTable(Json(text.c_str()));
    ASSERT_TRUE(table.has_value()) << c.rank;
    EXPECT_EQ(table->player_rank, c.read) << c.rank;
  }
}

class BoardTableTest : public ::testing::TestWithParam<Case> {};
TEST_P(BoardTableTest, IsReadOnlyWhenEveryRowIsWhole) {
  EXPECT_EQ(ReadBoardTable(Json(GetParam().json)).has_value(), GetParam().readable);
}
// One bad row refuses the whole table, while an empty list with a total of 0 is a good one. Markup
// in a name is no reason to refuse it.
INSTANTIATE_TEST_SUITE_P(
    Answers, BoardTableTest,
    ::testing::Values(
        Case{"Empty", R"({"board": "week", "total": 0, "entries": []})", true},
        Case{"OneRow",
             R"({"board": "daily", "total": 1, "entries": [{"rank": 1, "name": "<i>A</i>",
                 "score": 10, "ticks": 5, "date": "2026-12-24T10:00:00Z", "replay": 3}]})",
             true},
        Case{"ARowWithoutItsReplay",
             R"({"board": "daily", "total": 1, "entries": [{"rank": 1, "name": "A",
                 "score": 10, "ticks": 5, "date": "2026-12-24T10:00:00Z"}]})",
             false},
        Case{"ANameThatIsANumber",
             R"({"board": "daily", "total": 1, "entries": [{"rank": 1, "name": 5,
                 "score": 10, "ticks": 5, "date": "d", "replay": 3}]})",
             false},
        Case{"EntriesNotAList", R"({"board": "week", "total": 0, "entries": {}})", false},
        Case{"NoTotal", R"({"board": "week", "entries": []})", false}),
    [](const auto& info) { return std::string(info.param.name); });

class DailyAnswerTest : public ::testing::TestWithParam<Case> {};
TEST_P(DailyAnswerTest, IsReadOnlyWhenWhole) {
  EXPECT_EQ(ReadDaily(Json(GetParam().json)).has_value(), GetParam().readable);
}
// State and increment are each 16 lower-case hex digits, and the increment must be odd: ff is 255
// and passes, fe is 254 and fails. The date must exist in the calendar, so 30 February is refused
// although its form is right.
INSTANTIATE_TEST_SUITE_P(
    Answers, DailyAnswerTest,
    ::testing::Values(
        Case{"Whole",
             R"({"date": "2026-12-24", "random": {"state": "0123456789abcdef",
                 "increment": "00000000000000ff"}})",
             true},
        Case{"AnEvenIncrement",
             R"({"date": "2026-12-24", "random": {"state": "0123456789abcdef",
                 "increment": "00000000000000fe"}})",
             false},
        Case{
            "AShortState",
            R"({"date": "2026-12-24", "random": {"state": "abc", "increment": "00000000000000ff"}})",
            false},
        Case{"UpperCaseHex",
             R"({"date": "2026-12-24", "random": {"state": "0123456789ABCDEF",
                 "increment": "00000000000000ff"}})",
             false},
        Case{"NoSuchDay",
             R"({"date": "2026-02-30", "random": {"state": "0123456789abcdef",
                 "increment": "00000000000000ff"}})",
             false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DailyAnswer, GivesTheDayAndTheGenerator) {
  const auto daily = ReadDaily(Json(R"({"date": "2026-12-24", "random": {
      "state": "0123456789abcdef", "increment": "00000000000000ff"}})"));
  // Stops the test here when nothing was read, because the lines below look inside the optional.
  ASSERT_TRUE(daily);
  EXPECT_EQ(daily->date, "2026-12-24");
  EXPECT_EQ(daily->random.state, 0x0123456789abcdefu);
  EXPECT_EQ(daily->random.increment, 0xffu);
}

TEST(NewPlayerAnswer, NeedsAnIdAndA64DigitToken) {
  // The raw string is closed before the token so that its digits can stand in two halves of 32,
  // which the compiler joins into 64.
  EXPECT_TRUE(ReadNewPlayer(Json(R"({"id": 7, "token": ")"
                                 "0123456789abcdef0123456789abcdef"
                                 "0123456789abcdef0123456789abcdef"
                                 R"("})")));
  EXPECT_FALSE(ReadNewPlayer(Json(R"({"id": 7, "token": "0123"})")));
  EXPECT_FALSE(ReadNewPlayer(Json(R"({"token": "0123"})")));
}

struct Address {
  const char* name;
  const char* typed;
  const char* base;
};
void PrintTo(const Address& c, std::ostream* out) {
  *out << c.name;
}
class BoardBaseTest : public ::testing::TestWithParam<Address> {};
TEST_P(BoardBaseTest, IsAWebAddressWithAHost) {
  // Both sides are compared as text, and a refused address must give an empty string.
  EXPECT_EQ(BoardBase(GetParam().typed).toStdString(), GetParam().base);
}
INSTANTIATE_TEST_SUITE_P(
    Addresses, BoardBaseTest,
    ::testing::Values(Address{"Http", "http://127.0.0.1:8080", "http://127.0.0.1:8080"},
                      Address{"TrailingSlashAndSpaces", " http://h:1/ ", "http://h:1"},
                      Address{"BareHostIsHttps", "board.example", "https://board.example"},
                      Address{"Empty", "", ""}, Address{"FtpIsNoBoard", "ftp://h", ""},
                      Address{"AQuery", "http://h/?a=1", ""}, Address{"NoHost", "http://", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zumbra::app
