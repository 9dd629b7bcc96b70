// The boards keep each player's best game, ties to the earlier one, under the right dated
// keys; pages and ranks follow that order, a hidden game gives way to the player's next best
// until it is shown again, and the board version moves whenever any of that changes a row.

#include <algorithm>
#include <functional>
#include <map>

#include "board/store/board_keys.h"
#include "store_test.h"
#include "support/case_names.h"

namespace zumbra::board::testing {
namespace {

// Runs small games through a store and compares its boards with results written out by hand. The
// best-game and hiding tests describe games and players by index: Games plays them in, keeps the
// ids the store returns, and turns board rows back into index pairs that can be compared whole.
// The paging tests share a ladder of twelve players whose rank gives their score, and the key
// tests call the date functions directly, without a store. Games are submitted before they are
// accepted, because acceptance needs the id and only accepted games reach a board.
struct Game {
  int player;  // an index into the case's players
  std::int32_t score;
  std::int64_t received;  // seconds after kThursday
  std::string daily;
};
using Placing = std::pair<int, int>;  // (player, game) by their indices in the case
using Boards = std::map<std::string, std::vector<Placing>>;

// Plays a case's games into the store: submitted in order, accepted in `order` (all, in
// listed order, when empty); records the ids so boards can be compared by index.
class Games {
 public:
  // `order` must be empty or name every game once. The loop tops it up while it is shorter than
  // `games`, so an empty one becomes 0, 1, 2 and a full one stays as it is, but {1} for three
  // games would become {1, 0, 1} and game 2 would never be accepted.
  Games(Store& store, const std::vector<Game>& games, std::vector<int> order = {}) : games_(games) {
    // Three players are added whatever the case uses, so a case may name players 0 to 2. One
    // without a game must not show up on a board or in its total.
    for (int p = 0; p < 3; ++p) players_.push_back(store.AddPlayer("p" + std::to_string(p), "t"));
    for (std::size_t g = 0; g < games.size(); ++g) {
      // Each game gets its own replay text, built from its index; the hiding test reads it back to
      // see that the right replay returns.
      const std::string replay = "game " + std::to_string(g);
      ids_.push_back(store
                         .AddSubmission(players_[games[g].player], replay, replay,
                                        kThursday + games[g].received)
                         .submission_id);
      if (order.size() < games.size()) order.push_back(static_cast<int>(g));
    }
    for (const int g : order) {
      EXPECT_TRUE(store.Accept(ids_[g], games[g].score, 1, games[g].daily));
    }
  }
  std::int64_t id(int game) const { return ids_[game]; }

  // Gives the board as (player, game) indices in rank order. The board may hold only games of this
  // object, since each row's id is looked up among `ids_`, and at most 100 rows are read.
  std::vector<Placing> Read(Store& store, const std::string& key) const {
    std::vector<Placing> placings;
    for (const Entry& entry : store.ReadBoard(key, 0, 100).entries) {
      const auto g = std::find(ids_.begin(), ids_.end(), entry.submission_id) - ids_.begin();
      // Checked before the row is added, so the first row must have rank 1, the next 2, with no
      // gap and no shared rank even between equal scores.
      EXPECT_EQ(entry.rank, static_cast<std::int64_t>(placings.size()) + 1);
      EXPECT_EQ(entry.player_id, players_[games_[g].player]);
      EXPECT_EQ(entry.score, games_[g].score);
      placings.emplace_back(games_[g].player, static_cast<int>(g));
    }
    return placings;
  }
  // Only the keys of `keys` matter, so a case's expected boards also say which boards to read. The
  // result has the same keys, an empty board as an empty list, and the two maps can be compared
  // with one ==.
  Boards ReadAll(Store& store, const Boards& keys) const {
    Boards boards;
    for (const auto& [key, unused] : keys) boards[key] = Read(store, key);
    return boards;
  }

 private:
  std::vector<Game> games_;
  std::vector<std::int64_t> players_, ids_;
};

struct BestCase {
  std::string what;
  std::vector<Game> games;
  // The order of acceptance by game index; empty means as listed.
  std::vector<int> order;
  std::vector<Placing> board;
};

// The last case traced: player 2 leads with 200; players 1 and 0 tie at 100, and game 1, received
// at second 10, goes before game 0 at second 20. Player 1's 50 at second 0 is the earliest game of
// all and changes nothing, since time counts only between equal scores. In the case before it game
// 1 is accepted first, yet game 0 ends up on the board: submission order decides, not acceptance
// order.
const std::vector<BestCase> kBestCases = {
    {"a higher score replaces the players row", {{0, 100, 0, ""}, {0, 150, 10, ""}}, {}, {{0, 1}}},
    {"a lower score leaves it", {{0, 150, 0, ""}, {0, 100, 10, ""}}, {}, {{0, 0}}},
    {"an equal later score leaves it", {{0, 100, 0, ""}, {0, 100, 10, ""}}, {}, {{0, 0}}},
    {"an equal earlier game accepted later takes it",
     {{0, 100, 10, ""}, {0, 100, 0, ""}},
     {},
     {{0, 1}}},
    {"equal in the same second the earlier submission keeps it",
     {{0, 100, 0, ""}, {0, 100, 0, ""}},
     {1, 0},
     {{0, 0}}},
    {"players by score then the earlier game",
     {{0, 100, 20, ""}, {1, 100, 10, ""}, {2, 200, 30, ""}, {1, 50, 0, ""}},
     {},
     {{2, 2}, {1, 1}, {0, 0}}},
};

TEST_P(StoreTest, EachPlayerKeepsTheirBestGame) {
  for (const BestCase& c : kBestCases) {
    SetUp();  // each case on a fresh database
    SCOPED_TRACE(c.what);
    const Games games(*store_, c.games, c.order);
    EXPECT_EQ(games.Read(*store_, "all-time"), c.board);
    // The total counts rows, one for each player on the board, not games: two games of one player
    // give 1.
    EXPECT_EQ(store_->ReadBoard("all-time", 0, 100).total,
              static_cast<std::int64_t>(c.board.size()));
  }
}

struct KeyCase {
  std::string what;
  // Seconds since the epoch, not after kThursday as in Game.
  std::int64_t when;
  std::string date, week;
};

// kThursday is noon UTC, so three and a half days earlier is Monday 00:00, and one second less
// falls in the week before. Weeks are named by their Monday, even across a new year. The second
// before the epoch needs division that rounds down: -1 / 86400 truncated is day 0, which would
// give 1970-01-01.
const std::vector<KeyCase> kKeyCases = {
    {"a thursday", kThursday, "2026-12-24", "week:2026-12-21"},
    {"monday at midnight", kThursday - 3 * kDay - kDay / 2, "2026-12-21", "week:2026-12-21"},
    {"the sunday before", kThursday - 3 * kDay - kDay / 2 - 1, "2026-12-20", "week:2026-12-14"},
    {"new years day", kThursday + 8 * kDay, "2027-01-01", "week:2026-12-28"},
    {"the epoch", 0, "1970-01-01", "week:1969-12-29"},
    {"a second before the epoch", -1, "1969-12-31", "week:1969-12-29"},
};

class BoardKeysTest : public ::testing::TestWithParam<KeyCase> {};
INSTANTIATE_TEST_SUITE_P(Days, BoardKeysTest, ::testing::ValuesIn(kKeyCases),
                         zumbra::testing::kNameByWhat);

TEST_P(BoardKeysTest, AGameStandsOnItsDayAndWeek) {
  EXPECT_EQ(UtcDate(GetParam().when), GetParam().date);
  EXPECT_EQ(WeekKey(GetParam().when), GetParam().week);
  // The daily key comes from the date passed in, not from the time: the same 2026-12-24 goes with
  // every case, even those of 1969 and 1970.
  EXPECT_EQ(BoardKeys(GetParam().when, "2026-12-24"),
            (std::vector<std::string>{"all-time", GetParam().week, "daily:2026-12-24"}));
  EXPECT_EQ(BoardKeys(GetParam().when, "").size(), 2u);
}

TEST_P(StoreTest, GamesStandOnTheirWeekAndDailyBoards) {
  const std::int64_t ann = NewPlayer("ann"), bob = NewPlayer("bob");
  const std::int64_t daily = Accepted(ann, 100, kThursday, "2026-12-24");
  // Noon on Thursday plus three and a half days is Monday the 28th at 00:00, the first second of
  // the next week.
  const std::int64_t monday = Accepted(bob, 200, kThursday + 4 * kDay - kDay / 2);
  using Ranks = std::vector<std::pair<std::string, std::int64_t>>;
  // Ranks are expected sorted by key, daily before week, unlike the order of BoardKeys. Ann is
  // second of all time behind bob's 200 but first on her week, as his game belongs to the next
  // one.
  EXPECT_EQ(store_->Ranks(daily),
            (Ranks{{"all-time", 2}, {"daily:2026-12-24", 1}, {"week:2026-12-21", 1}}));
  EXPECT_EQ(store_->Ranks(monday), (Ranks{{"all-time", 1}, {"week:2026-12-28", 1}}));
  EXPECT_EQ(Rows("week:2026-12-21"),
            (std::vector<std::pair<std::int64_t, std::int64_t>>{{ann, daily}}));
  EXPECT_EQ(Rows("daily:2026-12-24"),
            (std::vector<std::pair<std::int64_t, std::int64_t>>{{ann, daily}}));
  // A game played without a daily opens no daily board for its date.
  EXPECT_TRUE(Rows("daily:2026-12-28").empty());
  // Only the game standing on a board has a rank there: not a worse one, not a pending one.
  EXPECT_TRUE(store_->Ranks(Accepted(ann, 10)).empty());
  EXPECT_TRUE(store_->Ranks(Submit(ann)).empty());
}

// Twelve players; player i (from 1) stands at rank i.
std::vector<std::int64_t> RankTwelve(Store& store) {
  std::vector<std::int64_t> players;
  for (int i = 1; i <= 12; ++i) {
    const std::string name = "rank " + std::to_string(i);
    players.push_back(store.AddPlayer(name, "t"));
    const std::int64_t game =
        store.AddSubmission(players.back(), name, name, kThursday + i).submission_id;
    // Scores fall as i grows, 999 down to 988, and ticks are ten times the score, so a mixed-up
    // column shows when a row is read back.
    EXPECT_TRUE(store.Accept(game, 1000 - i, 10 * (1000 - i), ""));
  }
  return players;
}

// The page's ranks, checking each row is the player ranked there.
std::vector<std::int64_t> RanksOf(const BoardPage& page, const std::vector<std::int64_t>& players) {
  std::vector<std::int64_t> ranks;
  for (const Entry& entry : page.entries) {
    // Fits only boards filled by RankTwelve, where rank r belongs to players[r - 1]; at() throws
    // for a rank outside 1 to 12.
    EXPECT_EQ(entry.player_id, players.at(entry.rank - 1));
    ranks.push_back(entry.rank);
  }
  // The total is that of the whole board, so it stays 12 even for a page with no rows.
  EXPECT_EQ(page.total, 12);
  return ranks;
}

// Both ends are included: Span(6, 8) is 6, 7, 8.
std::vector<std::int64_t> Span(std::int64_t first, std::int64_t last) {
  std::vector<std::int64_t> span;
  for (std::int64_t rank = first; rank <= last; ++rank) span.push_back(rank);
  return span;
}

TEST_P(StoreTest, PagesFollowTheRanks) {
  const std::vector<std::int64_t> players = RankTwelve(*store_);
  // Offsets count from 0 and ranks from 1, so offset 5 with limit 3 gives ranks 6 to 8. A limit of
  // -1 must give no rows; passed straight to the database, SQLite would take it as no limit and
  // PostgreSQL would refuse it.
  const struct {
    std::int64_t offset;
    int limit;
    std::vector<std::int64_t> ranks;
  } cases[] = {
      {0, 5, Span(1, 5)}, {5, 3, Span(6, 8)}, {10, 100, Span(11, 12)}, {12, 5, {}}, {0, -1, {}}};
  for (const auto& c : cases) {
    EXPECT_EQ(RanksOf(store_->ReadBoard("all-time", c.offset, c.limit), players), c.ranks)
        << c.offset << " " << c.limit;
  }
  const Entry third = store_->ReadBoard("all-time", 2, 1).entries.at(0);
  EXPECT_EQ(third.name, "rank 3");
  EXPECT_EQ(third.score, 997);
  EXPECT_EQ(third.ticks, 9970);
  EXPECT_EQ(third.received, kThursday + 3);
  EXPECT_EQ(store_->ReadBoard("week:2026-12-21", 0, 100).total, 12);
  // A board nobody stands on reads as an empty page, not as an error.
  const BoardPage unknown = store_->ReadBoard("week:1999-01-04", 0, 100);
  EXPECT_EQ(unknown.total, 0);
  EXPECT_TRUE(unknown.entries.empty());
}

TEST_P(StoreTest, AroundIsThePlayersRowAndItsNeighbours) {
  const std::vector<std::int64_t> players = RankTwelve(*store_);
  // The window is cut at the ends of the board, not shifted to keep its size: rank 1 with 5 around
  // gives the six rows 1 to 6, while rank 6 gives all eleven, 1 to 11.
  const struct {
    std::int64_t rank;
    int around;
    std::vector<std::int64_t> ranks;
  } cases[] = {{1, 5, Span(1, 6)},
               {12, 5, Span(7, 12)},
               {6, 5, Span(1, 11)},
               {7, 2, Span(5, 9)},
               {3, 0, Span(3, 3)}};
  for (const auto& c : cases) {
    EXPECT_EQ(RanksOf(store_->ReadAround("all-time", players[c.rank - 1], c.around), players),
              c.ranks)
        << c.rank;
  }
  // Offset 8 is the row of rank 9, and "all-time" sorts first among the keys, hence [0].
  EXPECT_EQ(store_->Ranks(store_->ReadBoard("all-time", 8, 1).entries.at(0).submission_id)[0],
            (std::pair<std::string, std::int64_t>{"all-time", 9}));
  EXPECT_TRUE(store_->ReadAround("all-time", NewPlayer("absent"), 5).entries.empty());
  // This player leads the all-time board, but has no row on this one.
  EXPECT_TRUE(store_->ReadAround("daily:2026-12-24", players[0], 5).entries.empty());
}

struct HideCase {
  std::string what;
  std::vector<Game> games;
  int hidden;
  Boards after;  // every board the case looks at, once the game is hidden
};

const std::string kWeek = "week:2026-12-21", kNextWeek = "week:2026-12-28";
const std::string kDaily = "daily:2026-12-24";

// Each board finds its own replacement. In the third case the all-time board falls back to the
// 100, but that game is four days later, so the first week takes the 90 instead. In the fourth the
// hidden 120 stood only on the daily board, as the 130 already led the others, and the 130 cannot
// replace it there because it was not a game of that daily.
const std::vector<HideCase> kHideCases = {
    {"the players next best takes its place",
     {{0, 100, 0, ""}, {0, 80, 1, ""}, {1, 90, 2, ""}},
     0,
     {{"all-time", {{1, 2}, {0, 1}}}, {kWeek, {{1, 2}, {0, 1}}}}},
    {"a player with no other game leaves the board",
     {{0, 100, 0, ""}, {1, 90, 1, ""}},
     0,
     {{"all-time", {{1, 1}}}, {kWeek, {{1, 1}}}}},
    {"the next best on a week board is of that week",
     {{0, 120, 0, ""}, {0, 100, 4 * kDay, ""}, {0, 90, 3600, ""}},
     0,
     {{"all-time", {{0, 1}}}, {kWeek, {{0, 2}}}, {kNextWeek, {{0, 1}}}}},
    {"the next best on a daily board is a game of that day",
     {{0, 120, 0, "2026-12-24"}, {0, 130, 1, ""}, {0, 100, 2, "2026-12-24"}},
     0,
     {{"all-time", {{0, 1}}}, {kWeek, {{0, 1}}}, {kDaily, {{0, 2}}}}},
    {"a game not standing anywhere changes nothing",
     {{0, 120, 0, ""}, {0, 100, 1, ""}},
     1,
     {{"all-time", {{0, 0}}}, {kWeek, {{0, 0}}}}},
};

TEST_P(StoreTest, HiddenGamesGiveWayUntilShownAgain) {
  for (const HideCase& c : kHideCases) {
    SetUp();  // each case on a fresh database
    SCOPED_TRACE(c.what);
    const Games games(*store_, c.games);
    // Read before hiding, as this is what the boards must return to once the game is shown again.
    const Boards before = games.ReadAll(*store_, c.after);
    const std::int64_t hidden = games.id(c.hidden);
    ASSERT_TRUE(store_->Hide(hidden, "a bad replay"));
    EXPECT_EQ(games.ReadAll(*store_, c.after), c.after);
    EXPECT_EQ(store_->ReadBoard("all-time", 0, 100).total,
              static_cast<std::int64_t>(c.after.at("all-time").size()));
    EXPECT_TRUE(store_->Ranks(hidden).empty());
    // Hiding withholds the replay as well as the rank, while the submission itself can still be
    // found, with the reason.
    EXPECT_FALSE(store_->ReadReplay(hidden));
    EXPECT_TRUE(store_->FindSubmission(hidden)->hidden);
    EXPECT_EQ(store_->FindSubmission(hidden)->hidden_reason, "a bad replay");
    ASSERT_TRUE(store_->Unhide(hidden));
    EXPECT_EQ(games.ReadAll(*store_, c.after), before);
    EXPECT_EQ(store_->ReadReplay(hidden), "game " + std::to_string(c.hidden));
    EXPECT_FALSE(store_->FindSubmission(hidden)->hidden);
  }
}

TEST_P(StoreTest, OnlyAcceptedGamesAreHidden) {
  const std::int64_t player = NewPlayer();
  const std::int64_t pending = Submit(player), rejected = Submit(player);
  ASSERT_TRUE(store_->Reject(rejected, "not the standard 569 x 385 playfield"));
  // 4242 is an id the store never gave out. It is spelled as std::int64_t because a braced list in
  // a range-for needs a single element type.
  for (const std::int64_t id : {pending, rejected, std::int64_t{4242}}) {
    EXPECT_FALSE(store_->Hide(id, "x")) << id;
    EXPECT_FALSE(store_->Unhide(id)) << id;
  }
  EXPECT_TRUE(store_->ReadOwnReplay(pending, player));
  EXPECT_FALSE(store_->FindSubmission(pending)->hidden);
}

struct VersionStep {
  std::string what;
  std::function<void()> change;
  bool moves;  // the version after it is higher
};

// A process keeps what it rendered while the version stays: whatever may change a row of a
// board, or a name on one, moves it, and nothing else does.
TEST_P(StoreTest, TheBoardVersionMovesWithTheBoardsAlone) {
  const std::int64_t ann = NewPlayer("ann");
  const std::int64_t first = Submit(ann), better = Submit(ann), lower = Submit(ann);
  const std::int64_t daily = Submit(ann), forged = Submit(ann);
  // The steps run in this order on one store and build on each other. With 10 and then 20
  // accepted, the 5 beats nothing and has no daily, so no row changes; the 7 does not beat the 20
  // either, but is the first game on its daily board. The repeated verdict offers 99 for a game
  // already accepted, and must not change its score.
  const std::vector<VersionStep> steps = {
      {"a player joins", [&] { NewPlayer("bob"); }, false},
      {"a game is sent", [&] { Submit(ann); }, false},
      {"games are claimed", [&] { store_->ClaimPending("v", 10, 1000, 60); }, false},
      {"a game is rejected", [&] { store_->Reject(forged, "forged"); }, false},
      {"a player's first game is accepted", [&] { store_->Accept(first, 10, 1, ""); }, true},
      {"their better game is accepted", [&] { store_->Accept(better, 20, 1, ""); }, true},
      {"their lower game is accepted", [&] { store_->Accept(lower, 5, 1, ""); }, false},
      {"a lower game opens a daily board", [&] { store_->Accept(daily, 7, 1, "2026-12-24"); },
       true},
      {"a verdict comes again", [&] { store_->Accept(first, 99, 1, ""); }, false},
      {"leases are released", [&] { store_->ReleaseLeases("v"); }, false},
      {"the player is renamed", [&] { store_->RenamePlayer(ann, "anna"); }, true},
      {"a game on no board is hidden", [&] { store_->Hide(lower, "cheating"); }, false},
      {"a rejected game is hidden", [&] { store_->Hide(forged, "cheating"); }, false},
      {"the best game is hidden", [&] { store_->Hide(better, "cheating"); }, true},
      {"it is shown again", [&] { store_->Unhide(better); }, true},
  };
  for (const VersionStep& step : steps) {
    const std::int64_t before = store_->BoardVersion();
    step.change();
    const std::int64_t after = store_->BoardVersion();
    // Needed beside the next check, which alone would take a version that went down for one that
    // stayed.
    EXPECT_GE(after, before) << step.what;
    EXPECT_EQ(after > before, step.moves) << step.what;
  }
  // A second store opened on the same database sees the same version, so it is kept there and not
  // in one process's memory.
  EXPECT_EQ(OpenStore(url_)->BoardVersion(), store_->BoardVersion());
}

}  // namespace
}  // namespace zumbra::board::testing
