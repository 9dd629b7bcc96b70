#pragma once
// The dated keys a game's rows are stored under: every accepted game stands on "all-time",
// on the week of the day the board received it and, for a daily game, on that day's board.

#include <cstdint>
#include <string>
#include <vector>

namespace zumbra::board {

inline constexpr char kAllTimeKey[] = "all-time";

// "YYYY-MM-DD" of the UTC day holding unix second `when`.
std::string UtcDate(std::int64_t when);
// "week:YYYY-MM-DD", the Monday (UTC) of the week holding `when`.
std::string WeekKey(std::int64_t when);
// "daily:YYYY-MM-DD" for a daily game's date.
std::string DailyKey(const std::string& date);
// The keys a game received at `received` stands on; `daily` is empty for no daily game.
std::vector<std::string> BoardKeys(std::int64_t received, const std::string& daily);

}  // namespace zumbra::board
