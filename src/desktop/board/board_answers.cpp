/*
 * Turns the board's JSON answers into typed values, or into nothing when a required part is
 * missing or wrong. Small readers check one value each for kind and range. The public readers call
 * them, test the results together, and build the answer only once its required fields have passed.
 * No state is shared between calls, and a failure carries no reason, so the caller has to report
 * it in its own words.
 */
#include "desktop/board/board_answers.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>

namespace zumbra::app {
namespace {

// The largest id or count a board gives, well inside a double's whole numbers.
constexpr double kLargestId = 1e15;

// Both bounds are inclusive. A number sent as a JSON string, such as "5", is refused and not
// converted.
std::optional<std::int64_t> Whole(const QJsonValue& value, double low, double high) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // The round trip through int64 drops any fraction: 2.5 comes back as 2, differs and is refused,
  // while 3.0 equals 3 and passes.
  if (number != static_cast<double>(static_cast<std::int64_t>(number)) || number < low ||
      number > high) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(number);
}

// A text that is too long is cut and still accepted; only a value of another kind is refused.
std::optional<QString> Text(const QJsonValue& value) {
  if (!value.isString()) return std::nullopt;
  return value.toString().left(kMaxBoardTextLength);
}

// The 64-bit values come as hex strings because a JSON number read as a double holds whole numbers
// exactly only up to 2^53.
std::optional<std::uint64_t> Hex16(const QJsonValue& value) {
  static const QRegularExpression kHex("^[0-9a-f]{16}$");
  if (!value.isString() || !kHex.match(value.toString()).hasMatch()) return std::nullopt;
  return value.toString().toULongLong(nullptr, 16);
}

// A rank in the "ranks" object; a board the game stands on none of leaves it out.
bool ReadRank(const QJsonObject& ranks, const char* board, int& rank) {
  // An absent board is a success that leaves the rank at its default of 0; a board that is present
  // with a bad value fails the answer.
  if (!ranks.contains(board)) return true;
  const auto value = Whole(ranks.value(board), 1, kLargestId);
  // Whole lets ranks up to 1e15 through, which an int cannot hold, so anything above 1073741824
  // becomes 1073741824.
  if (value) rank = static_cast<int>(std::min<std::int64_t>(*value, 1 << 30));
  return value.has_value();
}

// May leave the answer partly filled when it returns false, so the caller must then drop it, as
// ReadSubmission does.
bool ReadAccepted(const QJsonObject& json, SubmissionAnswer& answer) {
  const auto score = Whole(json.value("score"), 0, INT32_MAX);
  const auto ticks = Whole(json.value("ticks"), 0, INT32_MAX);
  if (!score || !ticks || !json.value("ranks").isObject()) return false;
  answer.score = static_cast<std::int32_t>(*score);
  answer.ticks = static_cast<std::int32_t>(*ticks);
  const QJsonObject ranks = json.value("ranks").toObject();
  return ReadRank(ranks, "all-time", answer.rank_all_time) &&
         ReadRank(ranks, "week", answer.rank_week) && ReadRank(ranks, "daily", answer.rank_daily);
}

std::optional<BoardRow> ReadRow(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject row = value.toObject();
  const auto rank = Whole(row.value("rank"), 1, kLargestId);
  const auto name = Text(row.value("name"));
  const auto score = Whole(row.value("score"), 0, INT32_MAX);
  const auto ticks = Whole(row.value("ticks"), 0, INT32_MAX);
  const auto date = Text(row.value("date"));
  const auto replay = Whole(row.value("replay"), 1, kLargestId);
  if (!rank || !name || !score || !ticks || !date || !replay) return std::nullopt;
  return BoardRow{static_cast<int>(std::min<std::int64_t>(*rank, 1 << 30)),
                  *name,
                  static_cast<std::int32_t>(*score),
                  static_cast<std::int32_t>(*ticks),
                  *date,
                  *replay};
}

}  // namespace

std::optional<NewPlayerAnswer> ReadNewPlayer(const QJsonObject& json) {
  static const QRegularExpression kToken("^[0-9a-f]{64}$");
  const auto id = Whole(json.value("id"), 1, kLargestId);
  // A missing token or one of another kind becomes an empty string, which the pattern below
  // refuses.
  const QString token = json.value("token").toString();
  if (!id || !kToken.match(token).hasMatch()) return std::nullopt;
  return NewPlayerAnswer{*id, token};
}

std::optional<SubmissionAnswer> ReadSubmission(const QJsonObject& json) {
  SubmissionAnswer answer;
  const auto id = Whole(json.value("id"), 1, kLargestId);
  const QString status = json.value("status").toString();
  if (!id) return std::nullopt;
  answer.id = *id;
  // Status is already Pending by default, so the id alone completes this answer.
  if (status == "pending") return answer;
  if (status == "accepted") {
    answer.status = SubmissionAnswer::Status::Accepted;
    return ReadAccepted(json, answer) ? std::optional(answer) : std::nullopt;
  }
  // Whatever is neither pending nor accepted ends here: an unknown or missing status gives
  // nothing, and so does a rejection without a text reason.
  const auto reason = Text(json.value("reason"));
  if (status != "rejected" || !reason) return std::nullopt;
  answer.status = SubmissionAnswer::Status::Rejected;
  answer.reason = *reason;
  return answer;
}

std::optional<BoardTable> ReadBoardTable(const QJsonObject& json) {
  const auto board = Text(json.value("board"));
  const auto total = Whole(json.value("total"), 0, kLargestId);
  if (!board || !total || !json.value("entries").isArray()) return std::nullopt;
  const QJsonArray entries = json.value("entries").toArray();
  // Caps the page before any row is read: 100 entries pass, 101 make the whole answer unreadable.
  if (entries.size() > 100) return std::nullopt;
  // The player's rank is the one optional field: missing or unreadable, it becomes 0 and the table
  // still stands.
  BoardTable table{*board, *total, {}, Whole(json.value("rank"), 1, kLargestId).value_or(0)};
  for (const QJsonValue& entry : entries) {
    const auto row = ReadRow(entry);
    // One bad row discards the whole table, so a caller never gets a list with gaps.
    if (!row) return std::nullopt;
    table.rows.push_back(*row);
  }
  return table;
}

std::optional<DailyStart> ReadDaily(const QJsonObject& json) {
  const QString date = json.value("date").toString();
  const QJsonObject random = json.value("random").toObject();
  const auto state = Hex16(random.value("state"));
  const auto increment = Hex16(random.value("increment"));
  // The length test is needed because the date is handed on as text, not as the parsed QDate, so
  // it must be just the ten characters. An even increment is refused too.
  if (date.size() != 10 || !QDate::fromString(date, Qt::ISODate).isValid() || !state ||
      !increment || (*increment & 1u) == 0) {
    return std::nullopt;
  }
  return DailyStart{date, {*state, *increment}};
}

}  // namespace zumbra::app
