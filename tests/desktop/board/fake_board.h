#pragma once
// The stand-in board (fake_board.py) started by a test on a port of its own, and what it was
// asked.

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace zumbra::app::testing {

class FakeBoard {
 public:
  // port 0: the system picks one; a board started again passes the port it had.
  explicit FakeBoard(const QString& mood = "ok", int port = 0) {
    process_.start("/usr/bin/python3", {ZUMBRA_FAKE_BOARD, "--log", log_.filePath("log"), "--mood",
                                        mood, "--port", QString::number(port)});
    if (process_.waitForReadyRead(10000)) port_ = process_.readLine().trimmed().toInt();
  }
  ~FakeBoard() { Stop(); }
  FakeBoard(const FakeBoard&) = delete;
  FakeBoard& operator=(const FakeBoard&) = delete;

  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
  }
  int Port() const { return port_; }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The request lines, "POST /api/v1/submissions", in the order they came.
  QStringList Requests() const {
    QFile file(log_.filePath("log"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  int Count(const QString& request) const { return Requests().count(request); }

 private:
  QTemporaryDir log_;
  QProcess process_;
  int port_ = 0;
};

}  // namespace zumbra::app::testing
