#pragma once
// What the score board's answers say, read from their JSON and checked: any field missing, of
// the wrong kind or out of range makes the whole answer unreadable (nothing), as a board
// answering garbage must change nothing. Texts from the board are kept as plain text, cut to
// a length the dialogs can show.

#include <QJsonObject>
#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

#include "game/random.h"

namespace zumbra::app {

inline constexpr int kMaxBoardTextLength = 300;

// POST /api/v1/players: the new player.
struct NewPlayerAnswer {
  std::int64_t id = 0;
  QString token;
};
std::optional<NewPlayerAnswer> ReadNewPlayer(const QJsonObject& json);

// A submission as the board judged it, or still judges it.
struct SubmissionAnswer {
  enum class Status { Pending, Accepted, Rejected };
  std::int64_t id = 0;
  Status status = Status::Pending;
  std::int32_t score = 0, ticks = 0;
  int rank_all_time = 0, rank_week = 0, rank_daily = 0;  // 0 where the game stands on none
  QString reason;
};
std::optional<SubmissionAnswer> ReadSubmission(const QJsonObject& json);

// A board's rows: GET /api/v1/boards/NAME and .../around/PLAYER.
struct BoardRow {
  int rank = 0;
  QString name;
  std::int32_t score = 0, ticks = 0;
  QString date;
  std::int64_t replay = 0;

  bool operator==(const BoardRow&) const = default;
};
struct BoardTable {
  QString board;
  std::int64_t total = 0;
  QVector<BoardRow> rows;
  std::int64_t player_rank = 0;  // the asked-for player's rank, in an answer around a player
};
std::optional<BoardTable> ReadBoardTable(const QJsonObject& json);

// GET /api/v1/daily: the day and the generator's state it starts from.
struct DailyStart {
  QString date;  // YYYY-MM-DD
  game::RandomState random;

  bool operator==(const DailyStart& other) const {
    return date == other.date && random.state == other.random.state &&
           random.increment == other.random.increment;
  }
};
std::optional<DailyStart> ReadDaily(const QJsonObject& json);

}  // namespace zumbra::app
