#pragma once
// Today's daily swarm: the start the board gives for the day (GET /api/v1/daily), kept in
// `daily` beside last.zrp so that, once fetched, the day's game plays offline. One line:
// "BASE<TAB>DATE<TAB>STATE<TAB>INCREMENT", the generator in 16 hex digits each.

#include <QString>

#include <filesystem>
#include <optional>

#include "desktop/board/board_answers.h"

namespace zumbra::app {

inline constexpr char kDailyFile[] = "daily";

// Today in UTC, YYYY-MM-DD: the board's day.
QString TodayUtc();

// The start kept for the board at `base` on `today`; nothing for another board, another day,
// no file or a damaged one.
std::optional<DailyStart> KeptDaily(const std::filesystem::path& folder, const QString& base,
                                    const QString& today);
// Keeps `daily` for the board at `base`; a failure is one line on stderr.
void KeepDaily(const std::filesystem::path& folder, const QString& base, const DailyStart& daily);

}  // namespace zumbra::app
