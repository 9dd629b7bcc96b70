#include "board/store/board_keys.h"

#include <chrono>
#include <cstdio>

namespace zumbra::board {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// Whole days since 1970-01-01, rounding down for times before it.
days DayOf(std::int64_t when) {
  std::int64_t day = when / 86400;
  if (when % 86400 < 0) --day;
  return days(day);
}

std::string DateText(sys_days day) {
  const std::chrono::year_month_day date(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

}  // namespace

std::string UtcDate(std::int64_t when) {
  return DateText(sys_days(DayOf(when)));
}

std::string WeekKey(std::int64_t when) {
  const sys_days day(DayOf(when));
  const std::chrono::weekday weekday(day);
  // Monday is day 1; Sunday (0) belongs to the week that began six days before.
  const unsigned since_monday = (weekday.c_encoding() + 6) % 7;
  return "week:" + DateText(day - days(since_monday));
}

std::string DailyKey(const std::string& date) {
  return "daily:" + date;
}

std::vector<std::string> BoardKeys(std::int64_t received, const std::string& daily) {
  std::vector<std::string> keys{kAllTimeKey, WeekKey(received)};
  if (!daily.empty()) keys.push_back(DailyKey(daily));
  return keys;
}

}  // namespace zumbra::board
