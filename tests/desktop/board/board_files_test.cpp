// The board's files hold what the program wrote and nothing else: a damaged player file is
// refused line by line, with the board's own words for a name it would refuse, and never read
// as a player, and the outbox keeps the newest games in the order they were played.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QTemporaryDir>

#include <fstream>
#include <functional>

#include "desktop/board/board_player.h"
#include "desktop/board/daily_swarm.h"
#include "desktop/board/outbox.h"
#include "support/errors.h"

namespace zumbra::app {
namespace {

// Reads damaged player texts, and writes players, games and a daily start into a temporary folder
// to read them back. The two kinds of damage end differently: a bad player file throws EInOutError
// with words that name the fault, while a bad daily file just reads as no value. The token here is
// well formed, so a case that uses it is refused for something else in its line.
const std::string kToken(64, 'a');

// The message is a part of the expected error text, not the whole of it.
struct Damaged {
  const char* name;
  std::string text;
  const char* message;
};
void PrintTo(const Damaged& c, std::ostream* out) {
  *out << c.name;
}

// A good line is address, id, token and name, parted by tabs and closed by a line feed. These
// texts are built from kToken at start-up, in the order of definition, so kToken must stay above
// them. In the two-line case each line is good alone; the second is refused for repeating the
// address.
const Damaged kDamaged[] = {
    {"ThreeFields", "http://b\t1\t" + kToken + "\n", "line 1: not an address, an id"},
    {"ZeroId", "http://b\t0\t" + kToken + "\tAnn\n", "line 1: the id is no positive number"},
    {"SignedId", "http://b\t+5\t" + kToken + "\tAnn\n", "line 1: the id is no positive number"},
    {"ShortToken", "http://b\t5\tabc\tAnn\n", "line 1: the token is not 64 hex digits"},
    {"UpperCaseToken", "http://b\t5\t" + std::string(64, 'A') + "\tAnn\n", "the token is not"},
    {"EmptyName", "http://b\t5\t" + kToken + "\t\n",
     "line 1: the name is not one a board takes: a name needs at least one character"},
    // A mark the board refuses is refused in the file too, not found out at the next sending.
    {"ZeroWidthSpaceInName", "http://b\t5\t" + kToken + "\tA\xe2\x80\x8b\n",
     "line 1: the name is not one a board takes: a name may not hold control characters"},
    {"OverlongInName", "http://b\t5\t" + kToken + "\tA\xc0\xaf\n",
     "the name is not one a board takes: a name must be UTF-8 text"},
    {"NoAddress", "\t5\t" + kToken + "\tAnn\n", "line 1: no board address"},
    {"SecondLineForOneBoard", "http://b\t5\t" + kToken + "\tAnn\nhttp://b\t6\t" + kToken + "\tBo\n",
     "line 2: a second line"},
    {"NoEndOfLine", "http://b\t5\t" + kToken + "\tAnn", "the last line has no end"},
};

class DamagedPlayersTest : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedPlayersTest, AreRefusedWithTheLine) {
  try {
    ParseBoardPlayers(GetParam().text);
    // FAIL returns from the test and throws nothing, so the handler below does not swallow it.
    FAIL() << "read as players";
  } catch (const EInOutError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
        << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedPlayersTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

// GoogleTest builds a new fixture for each test, so each starts with an empty folder, which is
// removed with the fixture.
class BoardFolderTest : public ::testing::Test {
 protected:
  std::filesystem::path Root() const { return folder_.path().toStdString(); }
  QTemporaryDir folder_;
};

TEST_F(BoardFolderTest, PlayersComeBackAndTheFileIsTheOwnersAlone) {
  const BoardPlayers players{{"http://a:1", {7, kToken, "Ann \xc3\xa9"}},
                             {"https://b", {12, std::string(64, '0'), "Bo"}}};
  // The folder "data" does not exist yet, so saving has to create it.
  SaveBoardPlayers(Root() / "data", players);
  EXPECT_EQ(LoadBoardPlayers(Root() / "data"), players);
  struct stat info {};
  ASSERT_EQ(::stat((Root() / "data" / kBoardPlayerFile).c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: 0600 is reading and writing for
  // the owner and nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(BoardFolderTest, AMissingFileIsNoPlayerAndAFifoOrAHugeFileIsRefusedAtOnce) {
  EXPECT_TRUE(LoadBoardPlayers(Root()).empty());
  const std::filesystem::path path = Root() / kBoardPlayerFile;
  // A plain open of a FIFO for reading blocks until a writer comes, so a reader that did not look
  // at the file's kind first would hang here. The last file has 65537 bytes, one over the limit.
  const struct {
    const char* what;
    std::function<void()> make;
    const char* words;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "is not a regular file"},
      {"a folder", [&] { std::filesystem::create_directory(path); }, "is not a regular file"},
      {"over 64 KiB",
       [&] { std::ofstream(path) << std::string(64 * 1024 + 1, 'x'); },
       "is larger than 64 KiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before left something at this path, perhaps a folder, and mkfifo fails where a file
    // already exists.
    std::filesystem::remove_all(path);
    c.make();
    try {
      LoadBoardPlayers(Root());
      ADD_FAILURE() << "read";
    } catch (const EInOutError& error) {
      EXPECT_NE(std::string(error.what()).find(c.words), std::string::npos) << error.what();
    }
  }
}

TEST_F(BoardFolderTest, TheOutboxKeepsTheNewestInTheOrderPlayed) {
  Outbox outbox(Root() / "outbox");
  std::vector<std::string> names;
  // Five games too many are added, so games 0 to 4 must be gone and names[5] is the oldest left.
  for (int i = 0; i < kOutboxGames + 5; ++i)
    names.push_back(outbox.Add("game " + std::to_string(i)));
  const std::vector<std::string> waiting = outbox.Waiting();
  ASSERT_EQ(waiting.size(), static_cast<std::size_t>(kOutboxGames));
  EXPECT_EQ(waiting.front(), names[5]);
  EXPECT_EQ(waiting.back(), names.back());
  EXPECT_EQ(outbox.Text(waiting.front()), "game 5");
  outbox.Remove(waiting.front());
  EXPECT_EQ(outbox.Waiting().front(), names[6]);
}

TEST_F(BoardFolderTest, TheOutboxPassesOverFilesThatAreNotItsOwn) {
  Outbox outbox(Root() / "outbox");
  const std::string name = outbox.Add("mine");
  std::ofstream(Root() / "outbox" / "notes.txt") << "x";
  // This name looks like a game's, but a directory must not be taken for one.
  std::filesystem::create_directory(Root() / "outbox" / "game-0000000000000001-001.zrp");
  EXPECT_EQ(outbox.Waiting(), std::vector<std::string>{name});
}

// The day's start is taken again only for its own board and day, and only as written.
TEST_F(BoardFolderTest, TheKeptDailySwarmIsThatBoardsOnThatDay) {
  const DailyStart day{"2026-12-24", {0x0123456789abcdefULL, 0xffULL}};
  KeepDaily(Root(), "http://a:1", day);
  EXPECT_EQ(KeptDaily(Root(), "http://a:1", "2026-12-24"), day);
  EXPECT_EQ(KeptDaily(Root(), "http://b:1", "2026-12-24"), std::nullopt);
  EXPECT_EQ(KeptDaily(Root(), "http://a:1", "2026-12-25"), std::nullopt);
  // All of these name the right board and day, so the damage alone must refuse them: a state of 4
  // digits, an even increment, and a line without its end.
  for (const char* damaged : {"http://a:1\t2026-12-24\t0123\t00000000000000ff\n",
                              "http://a:1\t2026-12-24\t0123456789abcdef\t00000000000000fe\n",
                              "http://a:1\t2026-12-24\t0123456789abcdef\t00000000000000ff"}) {
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // KeptDaily reads it.
    std::ofstream(Root() / kDailyFile, std::ios::trunc) << damaged;
    EXPECT_EQ(KeptDaily(Root(), "http://a:1", "2026-12-24"), std::nullopt) << damaged;
  }
}

}  // namespace
}  // namespace zumbra::app
