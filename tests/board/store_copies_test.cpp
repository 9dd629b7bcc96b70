// A game is its player's: a game whose world equals an accepted game's at the same tick, from
// tick 300 on or at its end, is that game again, refused for another player and the same game
// for its own; hidden games count, worlds before tick 300 do not, and two processes accepting
// copies of one game at once accept one.

#include <functional>
#include <thread>

#include "store_test.h"

namespace zumbra::board::testing {
namespace {

using World = std::function<std::uint64_t(std::int32_t tick)>;

// A world of its own at every tick for each game number, the top bit set for some.
World Of(std::uint64_t game) {
  return [game](std::int32_t tick) { return 0x9e3779b97f4a7c15u * game + tick; };
}

// World `a` up to tick `cut`, `b` after it: a game cut and continued another way.
World Cut(const World& a, std::int32_t cut, const World& b) {
  return [=](std::int32_t tick) { return tick <= cut ? a(tick) : b(tick); };
}

// The judge's fingerprints of a game of `ticks` ticks: every 100th tick and its end.
std::vector<Fingerprint> Prints(std::int32_t ticks, const World& world) {
  std::vector<Fingerprint> prints;
  for (std::int32_t tick = 100; tick < ticks; tick += 100) prints.push_back({tick, world(tick)});
  prints.push_back({ticks, world(ticks)});
  return prints;
}

class CopiesTest : public StoreTest {
 protected:
  AcceptResult Judged(std::int64_t player, std::int32_t ticks, const World& world) {
    return store_->AcceptGame(Submit(player), 10, ticks, "", Prints(ticks, world));
  }
};

INSTANTIATE_TEST_SUITE_P(Stores, CopiesTest,
                         ::testing::Values(Backend{"SQLite", &Databases::FreshSqlite},
                                           Backend{"PostgreSQL", &Databases::FreshPostgres}),
                         [](const auto& info) { return info.param.what; });

struct Later {
  const char* what;
  std::int32_t ticks;
  World world;
  bool refused;
};

// Each against a first game of 3,000 ticks in world 1.
TEST_P(CopiesTest, AnotherPlayersGameOfTheSameWorldIsRefused) {
  const Later cases[] = {
      {"the same game", 3000, Of(1), true},
      {"cut at tick 2,040 and continued", 5000, Cut(Of(1), 2040, Of(2)), true},
      {"the same from tick 2,900 on", 3000, Cut(Of(3), 2899, Of(1)), true},
      {"a shorter game ending in its world of tick 200", 200, Of(1), true},
      {"the same until tick 299", 3000, Cut(Of(1), 299, Of(4)), false},
      {"a shorter game ending where it has no fingerprint", 250, Of(1), false},
      {"its worlds at other ticks", 3000, [](std::int32_t t) { return Of(1)(t + 100); }, false},
  };
  const std::int64_t first_player = NewPlayer("first");
  const std::int64_t first = Submit(first_player);
  ASSERT_EQ(store_->AcceptGame(first, 10, 3000, "", Prints(3000, Of(1))).outcome,
            AcceptOutcome::Accepted);
  for (const Later& later : cases) {
    SCOPED_TRACE(later.what);
    const AcceptResult result = Judged(NewPlayer(), later.ticks, later.world);
    if (later.refused) {
      EXPECT_EQ(result.outcome, AcceptOutcome::SameAsOthers);
      EXPECT_EQ(result.game, first);
      EXPECT_EQ(result.player, first_player);
    } else {
      EXPECT_EQ(result.outcome, AcceptOutcome::Accepted);
    }
  }
  // Only the games that stood keep their fingerprints: the same as a refused copy after its
  // cut is a game of its own.
  EXPECT_EQ(Judged(NewPlayer(), 5000, Cut(Of(9), 2500, Of(2))).outcome, AcceptOutcome::Accepted);
}

TEST_P(CopiesTest, ThePlayersOwnGameAgainIsThatGame) {
  const std::int64_t player = NewPlayer();
  const std::int64_t game = Submit(player);
  ASSERT_TRUE(store_->AcceptGame(game, 40, 3000, "", Prints(3000, Of(1))).outcome ==
              AcceptOutcome::Accepted);
  const std::int64_t again = Submit(player);
  const AcceptResult result = store_->AcceptGame(again, 40, 3000, "", Prints(3000, Of(1)));
  EXPECT_EQ(result.outcome, AcceptOutcome::SameAsOwn);
  EXPECT_EQ(result.game, game);
  EXPECT_EQ(store_->FindSubmission(again)->same_as, game);
  EXPECT_EQ(store_->FindSubmission(game)->same_as, 0);
  EXPECT_EQ(Rows("all-time"), (std::vector<std::pair<std::int64_t, std::int64_t>>{{player, game}}));
}

TEST_P(CopiesTest, AHiddenGameStillCounts) {
  const std::int64_t first = Submit(NewPlayer());
  store_->AcceptGame(first, 10, 3000, "", Prints(3000, Of(1)));
  ASSERT_TRUE(store_->Hide(first, "looked into"));
  EXPECT_EQ(Judged(NewPlayer(), 3000, Of(1)).game, first);
}

TEST_P(CopiesTest, OnlyAPendingGameIsJudged) {
  const std::int64_t game = Submit(NewPlayer());
  ASSERT_TRUE(store_->Reject(game, "no"));
  EXPECT_EQ(store_->AcceptGame(game, 10, 3000, "", Prints(3000, Of(1))).outcome,
            AcceptOutcome::NotPending);
  EXPECT_EQ(Judged(NewPlayer(), 3000, Of(1)).outcome, AcceptOutcome::Accepted);
}

// Each round two players' copies of one game, accepted by two stores on the database at once.
TEST_P(CopiesTest, TwoProcessesAcceptingCopiesAtOnceAcceptOne) {
  constexpr int kRounds = 20;
  Store* stores[2] = {store_.get(), nullptr};
  const std::unique_ptr<Store> second = OpenStore(url_);
  stores[1] = second.get();
  for (int round = 0; round < kRounds; ++round) {
    const std::int64_t games[2] = {Submit(NewPlayer()), Submit(NewPlayer())};
    const auto prints = Prints(10000, Of(100 + round));
    AcceptOutcome outcomes[2];
    std::thread other([&] { outcomes[1] = stores[1]->AcceptGame(games[1], 5, 10000, "", prints).outcome; });
    outcomes[0] = stores[0]->AcceptGame(games[0], 5, 10000, "", prints).outcome;
    other.join();
    const int accepted = (outcomes[0] == AcceptOutcome::Accepted) +
                         (outcomes[1] == AcceptOutcome::Accepted);
    ASSERT_EQ(accepted, 1) << "round " << round;
  }
}

}  // namespace
}  // namespace zumbra::board::testing
