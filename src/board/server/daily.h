#pragma once
// The board's clock and its daily swarm. Every day (UTC) has one swarm, the same for every
// player: the generator's start is HMAC-SHA256(secret, "YYYY-MM-DD"), so nobody without the
// secret can play tomorrow's swarm today, and every board process sharing the secret agrees.

#include <cstdint>
#include <string>
#include <vector>

#include "board/store/board_keys.h"
#include "verify/verify.h"

namespace zumbra::board {

// "YYYY-MM-DDTHH:MM:SSZ".
std::string UtcDateTime(std::int64_t unix_seconds);
std::int64_t UnixNow();

class DailySecret {
 public:
  // Reads the secret kept in `path`, or makes one and writes it there readable by its owner
  // alone when there is none. Several processes starting at once all end with the same one.
  explicit DailySecret(const std::string& path);
  // Only for a secret already in hand (the tests of the swarm).
  explicit DailySecret(std::vector<std::uint8_t> key) : key_(std::move(key)) {}

  verify::DailySwarm Swarm(const std::string& date) const;
  // The swarms a game received at `received` may say it is of: that day's, and the day
  // before's, closed from 01:00 UTC on. A game of either holds at most ten ticks for every
  // second from its day's midnight to `received`.
  std::vector<verify::DailySwarm> OpenAt(std::int64_t received) const;

 private:
  std::vector<std::uint8_t> key_;
};

// Where the secret lives: `secret_file` when given, else beside an SQLite database as
// PATH.secret. A PostgreSQL board needs it given, since its processes share it.
std::string SecretPath(const std::string& database_url, const std::string& secret_file);

}  // namespace zumbra::board
