#pragma once
// The store suite's fixture: each test gets an empty database on the store it runs on and a
// few helpers that make players and games.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "board/store/store.h"
#include "store_backends.h"

namespace zumbra::board::testing {

struct Backend {
  std::string what;
  std::string (Databases::*fresh)();
};
// A failing case names its database, never the bytes of the case.
inline void PrintTo(const Backend& backend, std::ostream* out) {
  *out << backend.what;
}

// 2026-12-24 12:00:00 UTC, a Thursday; its week began on Monday 2026-12-21.
inline constexpr std::int64_t kThursday = 1798113600;
inline constexpr std::int64_t kDay = 86400;

class StoreTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    url_ = (Databases::Get().*GetParam().fresh)();
    store_ = OpenStore(url_);
  }

  std::int64_t NewPlayer(const std::string& name = "player") {
    return store_->AddPlayer(name, "token of " + name);
  }
  // A pending game with a replay text of its own.
  std::int64_t Submit(std::int64_t player, std::int64_t received = kThursday) {
    const std::string replay = "zumbra-replay 2\ngame " + std::to_string(++games_) + "\n";
    return store_->AddSubmission(player, "sha of " + replay, replay, received).submission_id;
  }
  std::int64_t Accepted(std::int64_t player, std::int32_t score, std::int64_t received = kThursday,
                        const std::string& daily = "") {
    const std::int64_t id = Submit(player, received);
    EXPECT_TRUE(store_->Accept(id, score, score * 10, daily));
    return id;
  }
  // The board as (player, submission) pairs by rank, checking the ranks count up from one.
  std::vector<std::pair<std::int64_t, std::int64_t>> Rows(const std::string& key) {
    std::vector<std::pair<std::int64_t, std::int64_t>> rows;
    for (const Entry& entry : store_->ReadBoard(key, 0, 100).entries) {
      EXPECT_EQ(entry.rank, static_cast<std::int64_t>(rows.size()) + 1);
      rows.emplace_back(entry.player_id, entry.submission_id);
    }
    return rows;
  }

  std::string url_;
  std::unique_ptr<Store> store_;
  int games_ = 0;
};

}  // namespace zumbra::board::testing
