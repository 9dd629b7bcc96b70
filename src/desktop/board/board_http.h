#pragma once
// The score board's HTTP calls, in the background with Qt Network: a request never waits and
// its answer comes later through the event loop, so no tick is ever held up. Every answer is
// bounded in time (kBoardTimeoutMs) and size; a board that answers slowly, not at all, or
// with more than the limit reads as no answer. Over https the board's certificate is checked
// against the system's authorities and those in the file SSL_CERT_FILE names.

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace zumbra::app {

inline constexpr int kBoardTimeoutMs = 5000;
// The largest JSON answer taken (a page of 100 rows is under 20 KiB), and the largest replay.
inline constexpr qint64 kMaxBoardAnswerBytes = 256 * 1024;
inline constexpr qint64 kMaxBoardReplayBytes = qint64{1} << 20;

struct BoardAnswer {
  int status = 0;  // the HTTP status; 0 when no answer came
  QByteArray body;
  std::optional<QJsonObject> json;  // the body when it is one JSON object
  QString failure;                  // why there was no answer, or the board's "error"
};

// "http://host:port" without a slash at the end; a bare host gets "https://". Empty for an
// address that is no http or https URL with a host.
QString BoardBase(const QString& address);

class BoardHttp : public QObject {
  Q_OBJECT

 public:
  explicit BoardHttp(QObject* parent = nullptr);
  ~BoardHttp() override;

  // The board's base from BoardBase; requests go under it.
  void SetBase(const QString& base) { base_ = base; }
  const QString& Base() const { return base_; }

  struct Request {
    QByteArray method = "GET";
    QString path;  // "/api/v1/..."
    QByteArray body;
    QByteArray content_type;   // for a body
    QByteArray authorization;  // the Authorization header, when given
    qint64 limit = kMaxBoardAnswerBytes;
  };
  static Request Get(const QString& path, qint64 limit = kMaxBoardAnswerBytes) {
    return {"GET", path, {}, {}, {}, limit};
  }
  using Done = std::function<void(const BoardAnswer&)>;
  void Send(const Request& request, Done done);

  int InFlight() const { return in_flight_; }
  // Ends every request at once; none of their answers is reported.
  void AbortAll();

 signals:
  void Idle();

 private:
  // Made at the first request: a player who never sends pays nothing for it at start-up.
  QNetworkAccessManager* manager_ = nullptr;
  // The certificates trusted for the board when SSL_CERT_FILE names more; read with the
  // manager.
  std::optional<QSslConfiguration> trust_;
  QString base_;
  int in_flight_ = 0;
};

}  // namespace zumbra::app
