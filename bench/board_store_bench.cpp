// What a board page costs each store: the server must serve 5,000 reads of a 100-row page a
// second, from several threads over one store. Both stores are filled with 10,000 players'
// games; PostgreSQL runs in a private cluster started for the run (tests/support).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <pqxx/pqxx>
#include <string>

#include "board/store/store.h"

namespace {

using namespace zumbra::board;

constexpr int kPlayers = 10000;
constexpr std::int64_t kThursday = 1798113600;

std::string Run(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string text;
  char buffer[512];
  for (std::size_t got; pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    text.append(buffer, got);
  }
  if (pipe == nullptr || ::pclose(pipe) != 0) throw std::runtime_error(command + " failed");
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// A folder for the run's databases, removed (and the cluster stopped) at exit.
struct Folder {
  Folder() {
    path = (std::filesystem::temp_directory_path() / "zumbra-store-bench-XXXXXX").string();
    if (::mkdtemp(path.data()) == nullptr) throw std::runtime_error("no temporary folder");
  }
  ~Folder() {
    if (postgres) std::system((std::string(ZUMBRA_PRIVATE_POSTGRES) + " stop " + path).c_str());
    std::filesystem::remove_all(path);
  }
  std::string path;
  bool postgres = false;
};

std::unique_ptr<Store> Filled(const std::string& url) {
  auto store = OpenStore(url);
  for (int i = 0; i < kPlayers; ++i) {
    const std::string replay = "game " + std::to_string(i);
    const std::int64_t player = store->AddPlayer("player " + std::to_string(i), "t");
    const std::int64_t game =
        store->AddSubmission(player, replay, replay, kThursday + i).submission_id;
    store->Accept(game, (i * 7919) % 100000, 1000, "");
  }
  return store;
}

Store& SqliteStore() {
  static Folder folder;
  static const std::unique_ptr<Store> store = Filled("sqlite:" + folder.path + "/board.db");
  return *store;
}

Store& PostgresStore() {
  static Folder folder;
  static const std::unique_ptr<Store> store = [] {
    const std::string url = Run(std::string(ZUMBRA_PRIVATE_POSTGRES) + " start " + folder.path);
    folder.postgres = true;
    auto store = Filled(url);
    // What autovacuum does on a live board a minute later: the planner's figures, and the
    // visibility map that lets a page read the index alone.
    pqxx::connection conn(url);
    pqxx::nontransaction(conn).exec("VACUUM ANALYZE");
    return store;
  }();
  return *store;
}

// The first page, which most readers ask for.
void ReadTop(benchmark::State& state, Store& (*store)()) {
  Store& board = store();
  for (auto _ : state) benchmark::DoNotOptimize(board.ReadBoard("all-time", 0, 100));
  state.SetItemsProcessed(state.iterations());
}

// Pages from the whole board, as readers browsing it would ask for them.
void ReadPages(benchmark::State& state, Store& (*store)()) {
  Store& board = store();
  std::int64_t offset = 100 * state.thread_index();
  for (auto _ : state) {
    benchmark::DoNotOptimize(board.ReadBoard("all-time", offset, 100));
    offset = (offset + 700) % kPlayers;
  }
  state.SetItemsProcessed(state.iterations());
}

void ReadAround(benchmark::State& state, Store& (*store)()) {
  Store& board = store();
  std::int64_t player = 1 + state.thread_index();
  for (auto _ : state) {
    benchmark::DoNotOptimize(board.ReadAround("all-time", player, 5));
    player = player % kPlayers + 97;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(ReadTop, SQLite, SqliteStore)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_CAPTURE(ReadTop, PostgreSQL, PostgresStore)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_CAPTURE(ReadPages, SQLite, SqliteStore)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_CAPTURE(ReadPages, PostgreSQL, PostgresStore)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_CAPTURE(ReadAround, SQLite, SqliteStore)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_CAPTURE(ReadAround, PostgreSQL, PostgresStore)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
