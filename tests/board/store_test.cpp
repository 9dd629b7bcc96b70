// Both stores keep players, submissions and verdicts alike: what goes in comes back verbatim,
// pending work goes to one verifier at a time, a verdict counts once, and a database keeps its
// schema's version across openings.

#include <algorithm>
#include <set>
#include <thread>

#include "store_test.h"

namespace zumbra::board::testing {
namespace {

// Checks the Store interface from outside, with each parameterised test run once per backend on a
// fresh database that the fixture opens as store_. Games are made through the fixture's helpers,
// moved on by claims and verdicts, and read back through the same interface. Time is passed in as
// plain numbers, so leases run out without any waiting. The migration tests close store_, change
// the schema by direct SQL at url_ and open the database again, so they depend on the exact
// tables, columns and version number. The concurrency tests share one store between threads or
// open several on one url.
const ::testing::Environment* const kDatabases = RegisterDatabases();
// The number of the schema's migrations.
constexpr std::int64_t kSchemaVersion = 4;
// Takes a database back to the schema before the queue had turns and sizes.
constexpr const char* kBeforeTurns =
    "DROP INDEX submissions_queue; DROP INDEX submissions_waiting; DROP TABLE submission_queue; "
    "ALTER TABLE submissions DROP COLUMN size; ALTER TABLE submissions DROP COLUMN turn; "
    "CREATE INDEX submissions_pending ON submissions (id) WHERE status = 0; ";

// The member pointer in each Backend is what the fixture's SetUp calls to get its database. The
// lambda turns the backend's label into the end of the test name, so a label must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest,
                         ::testing::Values(Backend{"SQLite", &Databases::FreshSqlite},
                                           Backend{"PostgreSQL", &Databases::FreshPostgres}),
                         [](const auto& info) { return info.param.what; });

// Names a player may choose that a careless store would mangle or run.
const std::vector<std::string> kAwkwardNames = {
    "O'Brien \"the\" bee",
    "<b>bold</b> & <script>alert(1)</script>",
    "x'); DROP TABLE players; --",
    "$1 ?1 :name @name %s \\ \\x00",
    "Zoë 名前 🐝",
    " spaced  out ",
};

// Takes each name through three paths: the insert, the rename and, for one of them, the join of a
// player to the board.
TEST_P(StoreTest, NamesComeBackVerbatim) {
  for (const std::string& name : kAwkwardNames) {
    const std::int64_t id = NewPlayer(name);
    const auto found = store_->FindPlayer(id);
    ASSERT_TRUE(found) << name;
    EXPECT_EQ(found->name, name);
    EXPECT_EQ(found->token_sha256, "token of " + name);
    // The doubled name differs from the stored one yet keeps every awkward character, so the
    // update is tested apart from the insert.
    store_->RenamePlayer(id, name + name);
    EXPECT_EQ(store_->FindPlayer(id)->name, name + name);
  }
  // The loop's players have no games, so this player's accepted game is the only entry and at(0)
  // must be it.
  const std::int64_t player = NewPlayer(kAwkwardNames[1]);
  Accepted(player, 10);
  EXPECT_EQ(store_->ReadBoard("all-time", 0, 10).entries.at(0).name, kAwkwardNames[1]);
}

// A rename must touch one row only: Ann's name is read after Bob's has changed.
TEST_P(StoreTest, PlayersAreKeptApart) {
  const std::int64_t ann = NewPlayer("ann"), bob = NewPlayer("bob");
  EXPECT_NE(ann, bob);
  store_->RenamePlayer(bob, "robert");
  EXPECT_EQ(store_->FindPlayer(ann)->name, "ann");
  EXPECT_EQ(store_->FindPlayer(bob)->name, "robert");
  EXPECT_FALSE(store_->FindPlayer(bob + 100));
}

// Reads each text twice, first as its player while it is pending and then publicly, which needs
// the acceptance in between.
TEST_P(StoreTest, ReplaysComeBackByteForByte) {
  const std::int64_t player = NewPlayer();
  // The length is given because a string built from the bare literal would end at the first NUL,
  // after 21 characters. The literal has 30 characters, so 31 takes in its closing NUL too and the
  // text also ends in one.
  const std::vector<std::string> replays = {std::string("zumbra-replay 2\r\nnul \0 inside\n", 31),
                                            "\xff\xfe not UTF-8 \x80",
                                            std::string(300000, 'z') + "\n"};
  for (const std::string& replay : replays) {
    const std::string sha = "sha of " + std::to_string(replay.size());
    const SubmitResult added = store_->AddSubmission(player, sha, replay, kThursday);
    EXPECT_EQ(store_->ReadOwnReplay(added.submission_id, player), replay);
    EXPECT_TRUE(store_->Accept(added.submission_id, 1, 1, ""));
    EXPECT_EQ(store_->ReadReplay(added.submission_id), replay);
  }
  EXPECT_FALSE(store_->ReadReplay(12345));
}

// The hash decides what counts as the same game. Its first sender gets the old id back, while
// anyone else is told it belongs to another player.
TEST_P(StoreTest, TheSameReplayIsOneSubmission) {
  const std::int64_t ann = NewPlayer("ann"), bob = NewPlayer("bob");
  const SubmitResult first = store_->AddSubmission(ann, "abc", "replay", kThursday);
  EXPECT_EQ(first.outcome, SubmitOutcome::Added);
  const SubmitResult again = store_->AddSubmission(ann, "abc", "replay", kThursday + 5);
  EXPECT_EQ(again.outcome, SubmitOutcome::SameAsBefore);
  EXPECT_EQ(again.submission_id, first.submission_id);
  EXPECT_EQ(store_->AddSubmission(bob, "abc", "replay", kThursday).outcome,
            SubmitOutcome::OtherPlayers);
  // Neither repeat added a row, so one game is pending after three sends.
  EXPECT_EQ(store_->CountSubmissions().pending, 1);

  const auto found = store_->FindSubmission(first.submission_id);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->player_id, ann);
  EXPECT_EQ(found->status, SubmissionStatus::Pending);
  // The second send came five seconds later, but the first time of receipt stays.
  EXPECT_EQ(found->received, kThursday);
  EXPECT_FALSE(store_->FindSubmission(first.submission_id + 1));
}

// Claims take a holder, a maximum, the time now and the lease's length. The claim at 1000 for 60
// seconds holds one and two until 1060, so at 1059 only three is free, and it is then held until
// 1119.
TEST_P(StoreTest, LeasesHandWorkToOneVerifierUntilTheyRunOut) {
  const std::int64_t player = NewPlayer();
  const std::int64_t one = Submit(player), two = Submit(player, kThursday + 1);
  const std::int64_t three = Submit(player, kThursday + 2);
  auto ids = [](const std::vector<Work>& work) {
    std::vector<std::int64_t> ids;
    for (const Work& item : work) ids.push_back(item.submission_id);
    return ids;
  };
  const std::vector<Work> first = store_->ClaimPending("a", 2, 1000, 60);
  ASSERT_EQ(ids(first), (std::vector<std::int64_t>{one, two}));
  EXPECT_EQ(first[1].received, kThursday + 1);
  EXPECT_EQ(first[1].replay, store_->ReadOwnReplay(two, player));
  // Live leases are left alone; at its end a lease is expired and the work taken again.
  EXPECT_EQ(ids(store_->ClaimPending("b", 5, 1059, 60)), (std::vector<std::int64_t>{three}));
  EXPECT_TRUE(store_->Accept(one, 5, 50, ""));
  // At 1060 one has its verdict and three is still leased, so the expired two is all there is to
  // take.
  EXPECT_EQ(ids(store_->ClaimPending("c", 5, 1060, 60)), (std::vector<std::int64_t>{two}));
  EXPECT_TRUE(store_->Reject(two, "the world differs from the recording at tick 3"));
  // By 99999 every lease has run out, yet judged games never return to the queue; three is the
  // only one without a verdict.
  EXPECT_EQ(ids(store_->ClaimPending("d", 5, 99999, 60)), (std::vector<std::int64_t>{three}));
}

// What a restarted process does for the judges of one that died: their live leases end.
TEST_P(StoreTest, ReleasedLeasesAreClaimedAgainAtOnce) {
  const std::int64_t player = NewPlayer();
  const std::int64_t one = Submit(player), two = Submit(player), three = Submit(player);
  const std::int64_t four = Submit(player);
  // The first holder gets one and two, the second gets three, and four stays unclaimed.
  ASSERT_EQ(store_->ClaimPending("host:7:0", 2, 1000, 60).size(), 2u);
  ASSERT_EQ(store_->ClaimPending("host:8:0", 1, 1000, 60).size(), 1u);
  // A holder of two leases is named once.
  EXPECT_EQ(store_->LeaseHolders(), (std::vector<std::string>{"host:7:0", "host:8:0"}));
  // A verdict ends its lease; a released lease is released once.
  EXPECT_TRUE(store_->Accept(one, 5, 50, ""));
  // Of this holder's two games, one was accepted just above, so only the lease on two is left to
  // release.
  EXPECT_EQ(store_->ReleaseLeases("host:7:0"), 1);
  EXPECT_EQ(store_->ReleaseLeases("host:7:0"), 0);
  EXPECT_EQ(store_->ReleaseLeases("nobody"), 0);
  EXPECT_EQ(store_->LeaseHolders(), (std::vector<std::string>{"host:8:0"}));
  std::vector<std::int64_t> claimed;
  // At 1001 the old lease on two would have run on to 1060, so getting it here proves the release.
  // Three is missing because its holder was not released.
  for (const Work& work : store_->ClaimPending("new", 5, 1001, 60)) {
    claimed.push_back(work.submission_id);
  }
  EXPECT_EQ(claimed, (std::vector<std::int64_t>{two, four}));
  EXPECT_TRUE(store_->Reject(three, "the world differs from the recording at tick 3"));
  EXPECT_EQ(store_->LeaseHolders(), (std::vector<std::string>{"new"}));
  // Two and four are claimed again but have no verdict, so they still count as pending.
  EXPECT_EQ(store_->CountPending(), 2);
}

// Two connections drain 120 games at once, and between them must take each game exactly once.
TEST_P(StoreTest, TwoStoresOnOneDatabaseNeverClaimTheSameWork) {
  std::set<std::int64_t> submitted;
  for (int p = 0; p < 12; ++p) {
    const std::int64_t player = NewPlayer("p" + std::to_string(p));
    for (int i = 0; i < 10; ++i) submitted.insert(Submit(player));
  }
  std::vector<std::unique_ptr<Store>> stores;
  stores.push_back(OpenStore(url_));
  stores.push_back(OpenStore(url_));
  // Sized before the threads start, so each thread appends to its own list and no lock is needed.
  std::vector<std::vector<std::int64_t>> claimed(stores.size());
  std::vector<std::thread> verifiers;
  for (std::size_t v = 0; v < stores.size(); ++v) {
    verifiers.emplace_back([&, v] {
      // The clock stands at 1000, so no lease runs out during the test and a game seen twice can
      // only be a double claim. Both threads use the same holder name, so the name cannot be what
      // keeps them apart.
      for (std::vector<Work> work; !(work = stores[v]->ClaimPending("v", 3, 1000, 60)).empty();) {
        for (const Work& item : work) claimed[v].push_back(item.submission_id);
      }
    });
  }
  for (std::thread& verifier : verifiers) verifier.join();
  // A multiset keeps repeats. Reduced to a set it shows that no game was missed, and its full size
  // shows that none was taken twice.
  std::multiset<std::int64_t> all(claimed[0].begin(), claimed[0].end());
  all.insert(claimed[1].begin(), claimed[1].end());
  EXPECT_EQ(std::set<std::int64_t>(all.begin(), all.end()), submitted);
  EXPECT_EQ(all.size(), submitted.size()) << "some work was claimed twice";
}

// The server holds one store and calls it from its request and verifier threads at once.
TEST_P(StoreTest, OneStoreServesSeveralThreads) {
  constexpr int kThreads = 4, kGames = 15;
  std::vector<std::thread> threads;
  // Sized up front, so each thread writes only its own slot and the vector never moves.
  std::vector<std::int64_t> players(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      players[t] = store_->AddPlayer("thread " + std::to_string(t), "t");
      for (int g = 0; g < kGames; ++g) {
        const std::string replay = std::to_string(t) + " game " + std::to_string(g);
        const std::int64_t id =
            store_->AddSubmission(players[t], replay, replay, kThursday).submission_id;
        // A thread's scores span 100 * t to 100 * t + 14, so threads never overlap and each
        // player's last game is their best.
        EXPECT_TRUE(store_->Accept(id, 100 * t + g, 1, ""));
        // The board lists a player once, so even midway it cannot hold more entries than there are
        // threads.
        EXPECT_LE(store_->ReadBoard("all-time", 0, 100).entries.size(), kThreads);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const BoardPage board = store_->ReadBoard("all-time", 0, 100);
  ASSERT_EQ(board.total, kThreads);
  // Higher threads rank first: rank 1 is thread 3 with 314, and rank 4 is thread 0 with 14.
  for (int rank = 1; rank <= kThreads; ++rank) {
    const Entry& entry = board.entries.at(rank - 1);
    EXPECT_EQ(entry.player_id, players[kThreads - rank]);
    EXPECT_EQ(entry.score, 100 * (kThreads - rank) + kGames - 1);
  }
  EXPECT_EQ(store_->CountSubmissions().accepted, kThreads * kGames);
}

enum class Verdict { Accept, Reject };
// The status is the one expected after both verdicts, which is the one the first verdict gave.
struct VerdictCase {
  std::string what;
  Verdict first, second;
  SubmissionStatus status;
};

// The second verdict changes nothing, whichever it is.
const std::vector<VerdictCase> kVerdictCases = {
    {"accepted twice", Verdict::Accept, Verdict::Accept, SubmissionStatus::Accepted},
    {"accepted then rejected", Verdict::Accept, Verdict::Reject, SubmissionStatus::Accepted},
    {"rejected then accepted", Verdict::Reject, Verdict::Accept, SubmissionStatus::Rejected},
    {"rejected twice", Verdict::Reject, Verdict::Reject, SubmissionStatus::Rejected},
};

// The cases share one store, each with a player and game of its own, so the board grows from case
// to case.
TEST_P(StoreTest, AVerdictTakesEffectOnce) {
  for (const VerdictCase& c : kVerdictCases) {
    SCOPED_TRACE(c.what);
    const std::int64_t id = Submit(NewPlayer(c.what));
    // Takes both a score and a reason, and passes on only the one its verdict uses.
    auto give = [&](Verdict verdict, std::int32_t score, const std::string& reason) {
      return verdict == Verdict::Accept ? store_->Accept(id, score, 77, "2026-12-24")
                                        : store_->Reject(id, reason);
    };
    EXPECT_TRUE(give(c.first, 500, "first reason"));
    // The second call carries other values, 900 and another reason, so an overwrite would show in
    // the checks below.
    EXPECT_FALSE(give(c.second, 900, "second reason"));
    const auto found = store_->FindSubmission(id);
    EXPECT_EQ(found->status, c.status);
    EXPECT_EQ(found->score, c.status == SubmissionStatus::Accepted ? 500 : 0);
    EXPECT_EQ(found->reason, c.status == SubmissionStatus::Rejected ? "first reason" : "");
    const std::vector<Entry> top = store_->ReadBoard("all-time", 0, 100).entries;
    // Looks the game up by id, since accepted games of earlier cases are on the board too.
    const bool listed = std::any_of(top.begin(), top.end(), [&](const Entry& entry) {
      return entry.submission_id == id && entry.score == 500;
    });
    EXPECT_EQ(listed, c.status == SubmissionStatus::Accepted);
  }
  EXPECT_FALSE(store_->Accept(9999, 1, 1, ""));
  EXPECT_FALSE(store_->Reject(9999, "none"));
  // Two of the four cases begin with an acceptance, and the verdicts on an unknown id added
  // nothing.
  EXPECT_EQ(store_->ReadBoard("all-time", 0, 100).total, 2);
}

// Hiding a game does not undo its acceptance: b is still listed and still counted among the three
// accepted.
TEST_P(StoreTest, AcceptedGamesAreListedOldestFirstAndCounted) {
  const std::int64_t player = NewPlayer();
  const std::int64_t a = Accepted(player, 1);
  Submit(player);
  const std::int64_t b = Accepted(player, 2), c = Accepted(player, 3);
  ASSERT_TRUE(store_->Reject(Submit(player), "line 14: no such input"));
  ASSERT_TRUE(store_->Hide(b, "cheating"));
  // A claimed game is still pending.
  ASSERT_EQ(store_->ClaimPending("v", 5, 1000, 60).size(), 1u);
  std::vector<std::int64_t> seen;
  // Pages by the last id seen. With two to a page the calls give a and b, then c, then an empty
  // page that ends the loop.
  for (std::int64_t after = 0;;) {
    const std::vector<Work> page = store_->AcceptedAfter(after, 2);
    if (page.empty()) break;
    for (const Work& work : page) seen.push_back(work.submission_id);
    after = page.back().submission_id;
  }
  EXPECT_EQ(seen, (std::vector<std::int64_t>{a, b, c}));
  const Counts counts = store_->CountSubmissions();
  EXPECT_EQ(counts.pending, 1);
  EXPECT_EQ(counts.accepted, 3);
  EXPECT_EQ(counts.rejected, 1);
  EXPECT_EQ(store_->CountPending(), 1);
}

TEST_P(StoreTest, AReopenedDatabaseKeepsItsDataAndVersion) {
  const std::int64_t player = NewPlayer("kept");
  const std::int64_t game = Accepted(player, 40);
  // Closes the store, so that what is read next comes from the database and not from an open
  // store.
  store_.reset();
  EXPECT_EQ(QueryNumber(url_, "SELECT version FROM schema_version"), kSchemaVersion);
  EXPECT_EQ(QueryNumber(url_, "SELECT COUNT(*) FROM schema_version"), 1);
  store_ = OpenStore(url_);
  EXPECT_EQ(store_->FindPlayer(player)->name, "kept");
  // Accepted passes no daily key by default, so the game ranks only on the all-time board and on
  // that of its week, named by its Monday.
  EXPECT_EQ(store_->Ranks(game), (std::vector<std::pair<std::string, std::int64_t>>{
                                     {"all-time", 1}, {"week:2026-12-21", 1}}));
  // Opening a database that is up to date must not add a second version row.
  EXPECT_EQ(QueryNumber(url_, "SELECT COUNT(*) FROM schema_version"), 1);
}

// As the first version of the schema left it: no board version, no fingerprints.
TEST_P(StoreTest, AnOlderDatabaseIsBroughtUpToDate) {
  const std::int64_t player = NewPlayer("kept");
  Accepted(player, 40);
  store_.reset();
  // Strips what later migrations added and sets the version to 1, so the next opening has to bring
  // a database with data in it up to date.
  Execute(url_,
          std::string(kBeforeTurns) +
              "DROP TABLE board_version; DROP TABLE fingerprints; DROP TABLE copy_turn; "
              "ALTER TABLE submissions DROP COLUMN same_as; UPDATE schema_version SET version = 1");
  store_ = OpenStore(url_);
  EXPECT_EQ(QueryNumber(url_, "SELECT version FROM schema_version"), kSchemaVersion);
  EXPECT_EQ(store_->ReadBoard("all-time", 0, 10).total, 1);
  // The table behind this number was dropped above, so a rename that raises it shows that the
  // migration put it back in working order.
  const std::int64_t version = store_->BoardVersion();
  store_->RenamePlayer(player, "renamed");
  EXPECT_GT(store_->BoardVersion(), version);
}

// As the schema before turns left it: a rejected game's text kept, no sizes, no turns.
TEST_P(StoreTest, ADatabaseBeforeTurnsDropsItsRejectedTextsAndKeepsItsQueue) {
  const std::int64_t player = NewPlayer("kept");
  // The order matters: the accepted game is the fixture's first, which the text "game 1" below
  // relies on.
  const std::int64_t accepted = Accepted(player, 40), rejected = Submit(player);
  const std::int64_t waiting = Submit(player);
  ASSERT_TRUE(store_->Reject(rejected, "forged"));
  store_.reset();
  // The rejection has already dropped the text, so it is put back by hand to look like the older
  // schema, and the version is set one below the current.
  Execute(url_, std::string(kBeforeTurns) + "INSERT INTO replays (submission_id, text) VALUES (" +
                    std::to_string(rejected) + ", 'forged text'); " +
                    "UPDATE schema_version SET version = " + std::to_string(kSchemaVersion - 1));
  store_ = OpenStore(url_);
  EXPECT_EQ(QueryNumber(url_, "SELECT version FROM schema_version"), kSchemaVersion);
  EXPECT_EQ(QueryNumber(url_, "SELECT COUNT(*) FROM replays WHERE submission_id = " +
                                  std::to_string(rejected)),
            0);
  const std::string text = "zumbra-replay 2\ngame 1\n";
  // The size column was dropped with its values, so the 23 bytes found here were worked out again
  // from the kept text.
  EXPECT_EQ(
      QueryNumber(url_, "SELECT size FROM submissions WHERE id = " + std::to_string(accepted)),
      static_cast<std::int64_t>(text.size()));
  EXPECT_EQ(store_->ReadReplay(accepted), text);
  // The queue's table was dropped along with its rows, so this claim succeeds only if the
  // migration queued the waiting game again.
  ASSERT_EQ(store_->ClaimPending("v", 5, 1000, 60).size(), 1u);
  EXPECT_EQ(store_->CountWaiting(player), 1);
  EXPECT_TRUE(store_->Reject(waiting, "forged"));
}

// Four threads open one unmigrated database together, and all of them must succeed.
TEST_P(StoreTest, ProcessesStartingTogetherMigrateOnce) {
  // Needs a database of its own, since SetUp has already migrated the one at url_.
  const std::string url = (Databases::Get().*GetParam().fresh)();
  std::vector<std::thread> starts;
  std::vector<std::string> failures(4);
  for (std::string& failure : failures) {
    starts.emplace_back([&] {
      // An exception that leaves a thread ends the whole program, so its message is kept and
      // compared after the join.
      try {
        // The query shows that the schema is ready for use as soon as the opening returns; the
        // store closes at the end of the statement.
        OpenStore(url)->CountSubmissions();
      } catch (const std::exception& error) {
        failure = error.what();
      }
    });
  }
  for (std::thread& start : starts) start.join();
  EXPECT_EQ(failures, std::vector<std::string>(4));
  EXPECT_EQ(QueryNumber(url, "SELECT COUNT(*) FROM schema_version"), 1);
}

// A program that does not know a schema must not open it, and the message has to name both
// versions.
TEST_P(StoreTest, ANewerSchemaIsRefused) {
  store_.reset();
  Execute(url_, "UPDATE schema_version SET version = 99");
  try {
    OpenStore(url_);
    ADD_FAILURE() << "opened a database of a newer schema";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(),
                 ("the board's database has schema version 99, newer than this program's " +
                  std::to_string(kSchemaVersion))
                     .c_str());
  }
}

// A plain test, run once, since none of these urls leads to a usable database: an unknown scheme,
// an empty path, and a file in a folder that does not exist.
TEST(OpenStore, RefusesWhatItDoesNotKnow) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"mysql://db/board",
       "not a store the board knows: \"mysql\"; give sqlite:PATH or "
       "postgresql://..."},
      {"sqlite:", "sqlite: needs the database file's path"},
      {"sqlite:/nonexistent-folder/board.db",
       "/nonexistent-folder/board.db: unable to open "
       "database file"},
  };
  for (const auto& [url, message] : cases) {
    try {
      OpenStore(url);
      ADD_FAILURE() << url;
    } catch (const std::runtime_error& error) {
      // The whole message is compared, so a change to its wording must be made here too.
      EXPECT_EQ(error.what(), message);
    }
  }
}

}  // namespace
}  // namespace zumbra::board::testing
