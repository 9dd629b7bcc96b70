#pragma once
// A real zumbra-board on 127.0.0.1 with an SQLite store in a folder of the test's, started and
// stopped by the test; started again on the same port it keeps its games.

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <string>

namespace zumbra::app::testing {

class RealBoard {
 public:
  RealBoard() { Start(0); }
  ~RealBoard() { Stop(); }
  RealBoard(const RealBoard&) = delete;
  RealBoard& operator=(const RealBoard&) = delete;

  // port 0 lets the board pick one; the port it took stays the board's for a later Start.
  bool Start(int port) {
    log_.clear();
    process_.start(ZUMBRA_BOARD, {"--listen", QString("127.0.0.1:%1").arg(port), "--database",
                                  "sqlite:" + folder_.filePath("board.db"), "--workers", "2"});
    static const QRegularExpression kListening("listening on 127\\.0\\.0\\.1:(\\d+)");
    return QTest::qWaitFor(
               [&] {
                 Read();
                 const auto match = kListening.match(log_);
                 if (match.hasMatch()) port_ = match.captured(1).toInt();
                 return match.hasMatch() || process_.state() == QProcess::NotRunning;
               },
               15000) &&
           process_.state() == QProcess::Running;
  }
  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
    Read();
  }
  int Port() const { return port_; }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // How many requests of `line` ("POST /api/v1/submissions 202") the board has logged since
  // its last start. The board logs a request after answering it, and its lines reach us
  // through the event loop, so a count just after an answer wants QTRY_COMPARE.
  int Count(const QString& line) {
    Read();
    return static_cast<int>(log_.count(line + " "));
  }

 private:
  void Read() { log_ += QString::fromUtf8(process_.readAllStandardError()); }

  QTemporaryDir folder_;
  QProcess process_;
  QString log_;
  int port_ = 0;
};

}  // namespace zumbra::app::testing
