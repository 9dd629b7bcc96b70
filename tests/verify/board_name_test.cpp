// The board takes a name exactly when the shared table says so and refuses one in the table's
// words: the API answers them, and the window and the page say them before sending.

#include "verify/board_name.h"

#include <gtest/gtest.h>

#include "support/board_names.h"
#include "support/case_names.h"

namespace zumbra::verify {
namespace {

using testing::BoardNameCase;

class BoardNameTest : public ::testing::TestWithParam<BoardNameCase> {};

TEST_P(BoardNameTest, IsTakenOrRefusedInTheTablesWords) {
  const std::optional<std::string> problem = NameProblem(GetParam().name);
  EXPECT_EQ(problem.value_or(""), GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(Names, BoardNameTest,
                         ::testing::ValuesIn(testing::ReadBoardNames(ZUMBRA_BOARD_NAMES)),
                         [](const auto& info) { return testing::CaseName(info.param.what); });

}  // namespace
}  // namespace zumbra::verify
