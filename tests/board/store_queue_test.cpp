// The queue and what it keeps: a game's text is served to all once accepted and shown and to
// its player alone before that, a rejected game's text is dropped, the limits on what waits
// hold however many add at once, and the judges take the games in rounds across players.

#include <atomic>
#include <functional>
#include <thread>

#include "store_test.h"

namespace zumbra::board::testing {
namespace {

std::vector<std::int64_t> ClaimAll(Store& store) {
  std::vector<std::int64_t> claimed;
  for (const Work& work : store.ClaimPending("v", 100, 1000, 60)) {
    claimed.push_back(work.submission_id);
  }
  return claimed;
}

struct ReadCase {
  std::string what;
  std::function<std::int64_t(std::int64_t player)> make;
  bool served, own;  // given to anyone; given to its player
};

TEST_P(StoreTest, OnlyAcceptedShownGamesAreServedAndOthersToTheirPlayer) {
  const std::vector<ReadCase> cases = {
      {"pending", [&](std::int64_t p) { return Submit(p); }, false, true},
      {"claimed",
       [&](std::int64_t p) {
         const std::int64_t id = Submit(p);
         store_->ClaimPending("v", 1, 1000, 60);
         return id;
       },
       false, true},
      {"accepted", [&](std::int64_t p) { return Accepted(p, 10); }, true, true},
      {"hidden",
       [&](std::int64_t p) {
         const std::int64_t id = Accepted(p, 10);
         EXPECT_TRUE(store_->Hide(id, "a bot"));
         return id;
       },
       false, true},
      {"rejected",
       [&](std::int64_t p) {
         const std::int64_t id = Submit(p);
         EXPECT_TRUE(store_->Reject(id, "forged"));
         return id;
       },
       false, false},
  };
  const std::int64_t other = NewPlayer("other");
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int64_t player = NewPlayer(c.what);
    const std::int64_t id = c.make(player);
    const std::string text = "zumbra-replay 2\ngame " + std::to_string(games_) + "\n";
    EXPECT_EQ(store_->ReadReplay(id), c.served ? std::optional(text) : std::nullopt);
    EXPECT_EQ(store_->ReadOwnReplay(id, player), c.own ? std::optional(text) : std::nullopt);
    EXPECT_EQ(store_->ReadOwnReplay(id, other), std::nullopt);
  }
  EXPECT_EQ(store_->ReadOwnReplay(9999, other), std::nullopt);
}

TEST_P(StoreTest, ARejectedGamesTextIsDroppedAndItsSizeAndHashStay) {
  const std::int64_t ann = NewPlayer("ann"), bob = NewPlayer("bob");
  const std::string text(300000, 'r');
  const std::int64_t id = store_->AddSubmission(ann, "sha r", text, kThursday).submission_id;
  const std::int64_t kept = Accepted(ann, 10);
  ASSERT_TRUE(store_->Reject(id, "the world differs from the recording at tick 9"));
  const std::string of = " WHERE submission_id = " + std::to_string(id);
  EXPECT_EQ(QueryNumber(url_, "SELECT COUNT(*) FROM replays" + of), 0);
  EXPECT_EQ(QueryNumber(url_, "SELECT size FROM submissions WHERE id = " + std::to_string(id)),
            300000);
  EXPECT_TRUE(store_->ReadOwnReplay(kept, ann));
  EXPECT_EQ(store_->FindSubmission(id)->reason, "the world differs from the recording at tick 9");
  // The hash still knows the text: it is the same submission, and never another player's.
  EXPECT_EQ(store_->AddSubmission(ann, "sha r", text, kThursday).outcome,
            SubmitOutcome::SameAsBefore);
  EXPECT_EQ(store_->AddSubmission(bob, "sha r", text, kThursday).outcome,
            SubmitOutcome::OtherPlayers);
}

TEST_P(StoreTest, WhatWaitsIsCountedAgainstTheLimits) {
  const QueueLimits limits{5, 3};
  const std::int64_t ann = NewPlayer("ann"), bob = NewPlayer("bob");
  auto add = [&](std::int64_t player, const std::string& text) {
    return store_->AddSubmission(player, "sha " + text, text, kThursday, limits);
  };
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(add(ann, "a" + std::to_string(i)).outcome, SubmitOutcome::Added);
  EXPECT_EQ(add(ann, "a3").outcome, SubmitOutcome::PlayerFull);
  // A game sent again is the same submission, full or not.
  EXPECT_EQ(add(ann, "a0").outcome, SubmitOutcome::SameAsBefore);
  EXPECT_EQ(store_->CountWaiting(ann), 3);
  ASSERT_EQ(add(bob, "b0").outcome, SubmitOutcome::Added);
  ASSERT_EQ(add(bob, "b1").outcome, SubmitOutcome::Added);
  EXPECT_EQ(add(NewPlayer("cy"), "c0").outcome, SubmitOutcome::QueueFull);
  // A claimed game still waits; a verdict makes room.
  const std::vector<Work> claimed = store_->ClaimPending("v", 1, 1000, 60);
  EXPECT_EQ(add(bob, "b2").outcome, SubmitOutcome::QueueFull);
  ASSERT_TRUE(store_->Reject(claimed.at(0).submission_id, "forged"));
  EXPECT_EQ(add(ann, "a3").outcome, SubmitOutcome::Added);
  EXPECT_EQ(store_->CountWaiting(ann), 3);
  EXPECT_EQ(store_->CountWaiting(bob), 2);
  EXPECT_EQ(store_->CountWaiting(9999), 0);
  EXPECT_EQ(store_->CountPending(), 5);
}

// Two processes, each with threads sending for the same few players, at a queue with room for
// fewer than they send: exactly the limit gets in, and no player passes their share.
TEST_P(StoreTest, SendersAtOnceNeverPassTheLimits) {
  constexpr int kStores = 2, kThreads = 3, kSends = 8;
  const QueueLimits limits{10, 3};
  std::vector<std::int64_t> players;
  for (int p = 0; p < 4; ++p) players.push_back(NewPlayer("p" + std::to_string(p)));
  std::vector<std::unique_ptr<Store>> stores;
  for (int s = 0; s < kStores; ++s) stores.push_back(OpenStore(url_));
  std::atomic<int> added = 0;
  std::vector<std::thread> senders;
  for (int s = 0; s < kStores; ++s) {
    for (int t = 0; t < kThreads; ++t) {
      senders.emplace_back([&, s, t] {
        for (int n = 0; n < kSends; ++n) {
          const std::string text =
              std::to_string(s) + "." + std::to_string(t) + " game " + std::to_string(n);
          const std::int64_t player = players[(n + t) % players.size()];
          if (stores[s]->AddSubmission(player, text, text, kThursday, limits).outcome ==
              SubmitOutcome::Added) {
            ++added;
          }
        }
      });
    }
  }
  for (std::thread& sender : senders) sender.join();
  EXPECT_EQ(added.load(), 10);
  EXPECT_EQ(store_->CountPending(), 10);
  for (const std::int64_t player : players) EXPECT_LE(store_->CountWaiting(player), 3);
}

TEST_P(StoreTest, TheJudgesTakeGamesInRoundsAcrossPlayers) {
  const std::int64_t ann = NewPlayer("ann"), bob = NewPlayer("bob"), cy = NewPlayer("cy");
  const std::int64_t a1 = Submit(ann), a2 = Submit(ann), a3 = Submit(ann), a4 = Submit(ann);
  const std::int64_t b1 = Submit(bob), b2 = Submit(bob);
  // One claimed, then a newcomer joins the round being served, after those already in it.
  ASSERT_EQ(store_->ClaimPending("v", 1, 1000, 60).at(0).submission_id, a1);
  const std::int64_t c1 = Submit(cy), c2 = Submit(cy);
  EXPECT_EQ(ClaimAll(*store_), (std::vector<std::int64_t>{b1, c1, a2, b2, c2, a3, a4}));
}

// A player whose games were all judged comes back into the round being served, behind those
// already in it, however many games they sent before.
TEST_P(StoreTest, APlayerComingBackJoinsTheRoundBeingServed) {
  const std::int64_t ann = NewPlayer("ann"), bob = NewPlayer("bob");
  std::vector<std::int64_t> bobs;
  for (int i = 0; i < 4; ++i) bobs.push_back(Submit(bob));
  const std::int64_t a1 = Submit(ann);
  std::vector<Work> first = store_->ClaimPending("v", 2, 1000, 60);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].submission_id, bobs[0]);
  EXPECT_EQ(first[1].submission_id, a1);
  ASSERT_TRUE(store_->Reject(a1, "forged"));
  ASSERT_TRUE(store_->Reject(bobs[0], "forged"));
  // Bob's next waits in round 1; the round being served is now that one, and Ann joins it.
  const std::int64_t a2 = Submit(ann);
  EXPECT_EQ(ClaimAll(*store_), (std::vector<std::int64_t>{bobs[1], a2, bobs[2], bobs[3]}));
}

}  // namespace
}  // namespace zumbra::board::testing
