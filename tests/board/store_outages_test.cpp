// A database that goes away fails the calls made meanwhile, quickly and with nothing done, and
// the same store works again once it is back: a PostgreSQL server halted, a connection it
// ends, a server that never answers a connect, and an SQLite disk with no room left.

#include <stdlib.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "board/store/postgres_url.h"
#include "store_outages.h"
#include "store_test.h"

namespace zumbra::board::testing {
namespace {

// Calls that write, each a different statement, on a store with `player` and its pending game.
std::vector<std::pair<std::string, std::function<void()>>> Writes(Store& store, std::int64_t player,
                                                                  std::int64_t game) {
  return {
      {"AddPlayer", [&store] { store.AddPlayer("new", "t"); }},
      {"RenamePlayer", [&store, player] { store.RenamePlayer(player, "renamed"); }},
      {"AddSubmission", [&store, player] { store.AddSubmission(player, "x", "x", kThursday); }},
      {"ClaimPending", [&store] { store.ClaimPending("v", 5, 1000, 60); }},
      {"Accept", [&store, game] { store.Accept(game, 10, 100, ""); }},
  };
}

// Nothing any failed call began was kept.
void ExpectUntouched(Store& store, std::int64_t player) {
  EXPECT_EQ(store.FindPlayer(player)->name, "kept");
  EXPECT_EQ(store.FindPlayer(player + 1), std::nullopt);
  EXPECT_EQ(store.CountPending(), 1);
  EXPECT_EQ(store.LeaseHolders(), std::vector<std::string>());
}

TEST(PostgresStore, CallsFailWhileTheServerIsDownAndWorkOnceItIsBack) {
  const auto store = OpenStore(Databases::Get().FreshPostgres());
  const std::int64_t player = store->AddPlayer("kept", "t");
  const std::int64_t game = store->AddSubmission(player, "a", "a", kThursday).submission_id;
  const auto writes = Writes(*store, player, game);
  {
    HaltedPostgres halted;
    for (const auto& [what, call] : writes) EXPECT_THROW(call(), StoreUnavailable) << what;
    EXPECT_THROW(store->BoardVersion(), StoreUnavailable);
    EXPECT_THROW(store->CountPending(), StoreUnavailable);
    halted.Resume();
    ExpectUntouched(*store, player);
  }
  for (const auto& [what, call] : writes) EXPECT_NO_THROW(call()) << what;
  // Every connection of the pool, not only the one that saw the server go, comes back.
  std::vector<std::thread> readers;
  for (int i = 0; i < 8; ++i) {
    readers.emplace_back([&] { EXPECT_NO_THROW(store->ReadBoard("all-time", 0, 10)); });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(store->ReadBoard("all-time", 0, 10).total, 1);
}

// The server ends one connection in the middle of a transaction (a lock wait), then every
// other idle one, as an operator's pg_terminate_backend or a pooler's restart would.
TEST(PostgresStore, AConnectionTheServerEndsFailsItsCallAloneAndComesBack) {
  const std::string url = Databases::Get().FreshPostgres();
  const auto store = OpenStore(url);
  const std::int64_t player = store->AddPlayer("kept", "t");
  store->AddSubmission(player, "a", "a", kThursday);
  pqxx::connection admin(url);
  pqxx::work holder(admin);
  holder.exec("SELECT id FROM players WHERE id = " + std::to_string(player) + " FOR UPDATE");
  auto renaming = std::async(std::launch::async, [&] { store->RenamePlayer(player, "lost"); });
  const std::string waiting =
      "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND "
      "wait_event_type = 'Lock'";
  while (QueryNumber(url, "SELECT COUNT(*) FROM (" + waiting + ") w") == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Execute(url, "SELECT pg_terminate_backend(pid) FROM (" + waiting + ") w");
  EXPECT_THROW(renaming.get(), StoreUnavailable);
  holder.abort();
  ExpectUntouched(*store, player);

  Execute(url,
          "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
          "current_database() AND pid <> pg_backend_pid()");
  store->RenamePlayer(player, "renamed");
  EXPECT_EQ(store->FindPlayer(player)->name, "renamed");
}

TEST(PostgresStore, ConnectingToAServerThatNeverAnswersGivesUp) {
  SilentServer server;
  auto opening = std::async(std::launch::async, [&] {
    OpenStore("postgresql://board@127.0.0.1:" + std::to_string(server.port()) + "/board");
  });
  // Far past the connect timeout: a wait this long is one that would never end.
  const bool ended = opening.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  server.Close();
  EXPECT_TRUE(ended) << "still connecting to a silent server after 60 s";
  try {
    opening.get();
    ADD_FAILURE() << "connected to a server that never answers";
  } catch (const StoreUnavailable& error) {
    EXPECT_NE(std::string(error.what()).find("timeout expired"), std::string::npos) << error.what();
  }
}

TEST(PostgresStore, TheOperatorsConnectionLimitsWin) {
  const std::string ours =
      "keepalives=1&keepalives_idle=5&keepalives_interval=2&keepalives_count=3&"
      "tcp_user_timeout=10000";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"postgresql://db.example/board", "postgresql://db.example/board?connect_timeout=2&" + ours},
      {"postgresql://board@/board?host=/run/pg&port=5432",
       "postgresql://board@/board?host=/run/pg&port=5432&connect_timeout=2&" + ours},
      {"postgresql://db/board?", "postgresql://db/board?connect_timeout=2&" + ours},
      {"postgresql://db/board?keepalives_idle=60&connect_timeout=10",
       "postgresql://db/board?keepalives_idle=60&connect_timeout=10&keepalives=1&"
       "keepalives_interval=2&keepalives_count=3&tcp_user_timeout=10000"},
  };
  ::unsetenv("PGCONNECT_TIMEOUT");
  for (const auto& [url, limited] : cases) EXPECT_EQ(WithConnectionLimits(url), limited);
  ::setenv("PGCONNECT_TIMEOUT", "30", 1);
  EXPECT_EQ(WithConnectionLimits("postgresql://db/board"), "postgresql://db/board?" + ours);
  ::unsetenv("PGCONNECT_TIMEOUT");
  EXPECT_THROW(WithConnectionLimits("postgresql://db/board?no_such_option=1"), std::runtime_error);
}

TEST(SqliteStore, CallsFailWhileTheDiskIsFullAndWorkOnceThereIsRoom) {
  const auto store = OpenStore(Databases::Get().FreshSqlite());
  const std::int64_t player = store->AddPlayer("kept", "t");
  const std::int64_t game = store->AddSubmission(player, "a", "a", kThursday).submission_id;
  const auto writes = Writes(*store, player, game);
  std::vector<std::string> outcomes;
  {
    NoRoomOnDisk full;
    for (const auto& [what, call] : writes) {
      try {
        call();
        outcomes.push_back(what + " succeeded");
      } catch (const StoreUnavailable&) {
        outcomes.push_back(what + " unavailable");
      } catch (const std::exception& error) {
        outcomes.push_back(what + ": " + error.what());
      }
    }
  }
  std::vector<std::string> expected;
  for (const auto& [what, call] : writes) expected.push_back(what + " unavailable");
  EXPECT_EQ(outcomes, expected);
  ExpectUntouched(*store, player);
  for (const auto& [what, call] : writes) EXPECT_NO_THROW(call()) << what;
}

}  // namespace
}  // namespace zumbra::board::testing
