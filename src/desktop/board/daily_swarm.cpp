/*
 * Keeps one board's start for one day as a single line of text and gives it back only while both
 * still match. KeepDaily writes the line and KeptDaily takes it apart, so the order of the fields
 * and the closing newline must change in both together. Base and date are compared as exact text,
 * so a base spelt differently counts as another board.
 */
#include "desktop/board/daily_swarm.h"

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>

#include <cinttypes>
#include <cstdio>
#include <iostream>

#include "files/file_replace.h"
#include "files/regular_file.h"

namespace zumbra::app {
namespace {

constexpr std::size_t kMaxDailyBytes = 4096;

// Sixteen digits and the closing zero fill the 17 bytes exactly: 255 becomes 00000000000000ff.
QString Hex16(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

}  // namespace

QString TodayUtc() {
  return QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
}

std::optional<DailyStart> KeptDaily(const std::filesystem::path& folder, const QString& base,
                                    const QString& today) {
  const files::SmallFile file =
      files::ReadSmallFile((folder / kDailyFile).string(), kMaxDailyBytes);
  const std::string& text = file.bytes;
  // The newline is the last thing written, so a text without one, an empty one included, is not a
  // whole line.
  if (file.fault != files::SmallFileFault::None || !text.ends_with('\n')) return std::nullopt;
  const QStringList fields = QString::fromStdString(text.substr(0, text.size() - 1)).split('\t');
  if (fields.size() != 4 || fields[0] != base || fields[1] != today) return std::nullopt;
  // Read as the board's own answer is, with every check it has.
  return ReadDaily(
      QJsonObject{{"date", fields[1]},
                  {"random", QJsonObject{{"state", fields[2]}, {"increment", fields[3]}}}});
}

void KeepDaily(const std::filesystem::path& folder, const QString& base, const DailyStart& daily) {
  const QString line = base + "\t" + daily.date + "\t" + Hex16(daily.random.state) + "\t" +
                       Hex16(daily.random.increment) + "\n";
  try {
    scores::ReplaceFileContent((folder / kDailyFile).string(), line.toStdString(),
                               scores::SystemFileOps());
  } catch (const std::exception& error) {
    std::cerr << "zumbra: the daily swarm not kept: " << error.what() << '\n';
  }
}

}  // namespace zumbra::app
