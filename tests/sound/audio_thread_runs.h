#pragma once
// Shared by the sound and window tests: whether SDL's audio thread is being woken, read from
// its schedstat as scripts/measure-window --idle reads it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTest>

#include <optional>

namespace zumbra::sound::testing {

// How many times SDL's audio thread has been run on a core (its schedstat's third figure).
inline std::optional<long> AudioThreadRuns() {
  const QDir tasks("/proc/self/task");
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile name(tasks.filePath(task + "/comm"));
    QFile stat(tasks.filePath(task + "/schedstat"));
    if (!name.open(QIODevice::ReadOnly) || !name.readAll().startsWith("SDLAudio")) continue;
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> fields = stat.readAll().trimmed().split(' ');
    if (fields.size() >= 3) return fields[2].toLong();
  }
  return std::nullopt;
}

// The runs of SDL's audio thread over a quarter of a second, once it is through the buffer it
// may have been in; -1 without the thread.
inline long AudioThreadRunsAWhile() {
  QTest::qWait(200);
  const std::optional<long> before = AudioThreadRuns();
  QTest::qWait(250);
  const std::optional<long> after = AudioThreadRuns();
  return before && after ? *after - *before : -1;
}

}  // namespace zumbra::sound::testing
