#include "desktop/board/board_http.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

#include "desktop/board/board_answers.h"

namespace zumbra::app {
namespace {

// The file of extra certificates to trust, as OpenSSL's own programs read it.
constexpr const char* kCertificateFile = "SSL_CERT_FILE";

// Qt's OpenSSL backend takes its roots from the system's folders alone and never reads
// SSL_CERT_FILE. A player (or a test) whose board has a certificate of a private authority
// names that authority's certificate there: the window then trusts it besides the system's,
// and checks the board's certificate, its name and its dates as for any other.
std::optional<QSslConfiguration> ExtraTrust() {
  const QString file = qEnvironmentVariable(kCertificateFile);
  if (file.isEmpty()) return std::nullopt;
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setCaCertificates(QSslConfiguration::systemCaCertificates() +
                        QSslCertificate::fromPath(file));
  return tls;
}

BoardAnswer AnswerOf(QNetworkReply& reply, bool too_large) {
  BoardAnswer answer;
  if (too_large) {
    answer.failure = "the board's answer is larger than the program takes";
    return answer;
  }
  answer.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (reply.isOpen()) answer.body = reply.readAll();
  const QJsonDocument document = QJsonDocument::fromJson(answer.body);
  if (document.isObject()) answer.json = document.object();
  if (answer.status == 0) {
    answer.failure = reply.errorString();
    if (reply.property("certificate_refused").toBool()) {
      answer.failure += QString("; a board whose certificate comes from an authority of "
                                "its own needs that authority's certificate named in %1")
                            .arg(kCertificateFile);
    } else if (reply.error() == QNetworkReply::SslHandshakeFailedError) {
      // A bare address is tried over TLS, which a board serving plain HTTP cannot speak.
      answer.failure += "; a board that serves plain HTTP needs http:// before its address";
    }
  } else if (answer.json && answer.json->value("error").isString()) {
    answer.failure = answer.json->value("error").toString().left(kMaxBoardTextLength);
  }
  return answer;
}

}  // namespace

QString BoardBase(const QString& address) {
  QString text = address.trimmed();
  if (!text.contains("://")) text = "https://" + text;
  while (text.endsWith('/')) text.chop(1);
  const QUrl url(text, QUrl::StrictMode);
  const bool web = url.scheme() == "http" || url.scheme() == "https";
  // Request paths are appended to this text, so after a query or a fragment they would not land in
  // the URL's path.
  if (!url.isValid() || !web || url.host().isEmpty() || url.hasQuery() || url.hasFragment()) {
    return {};
  }
  return text;
}

BoardHttp::BoardHttp(QObject* parent) : QObject(parent) {}

BoardHttp::~BoardHttp() {
  // The finished handlers run during this call, while in_flight_ and the connections still exist.
  AbortAll();
}

void BoardHttp::Send(const Request& request, Done done) {
  QNetworkRequest message(QUrl(base_ + request.path));
  message.setTransferTimeout(kBoardTimeoutMs);
  // The player's token never follows a redirect to another board.
  message.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::SameOriginRedirectPolicy);
  if (!request.content_type.isEmpty()) {
    message.setHeader(QNetworkRequest::ContentTypeHeader, request.content_type);
  }
  if (!request.authorization.isEmpty())
    message.setRawHeader("Authorization", request.authorization);
  if (manager_ == nullptr) {
    manager_ = new QNetworkAccessManager(this);
    trust_ = ExtraTrust();
  }
  if (trust_) message.setSslConfiguration(*trust_);
  QNetworkReply* reply = manager_->sendCustomRequest(message, request.method, request.body);
  ++in_flight_;
  // Errors of the board's certificate, as against no TLS at all, are told apart in the answer.
  connect(reply, &QNetworkReply::sslErrors, reply,
          [reply] { reply->setProperty("certificate_refused", true); });
  auto too_large = std::make_shared<bool>(false);
  // An answer over the limit is ended as soon as it says so, before more of it is read.
  connect(reply, &QNetworkReply::downloadProgress, reply,
          [reply, too_large, limit = request.limit](qint64 received, qint64 total) {
            if (received > limit || total > limit) {
              *too_large = true;
              reply->abort();
            }
          });
  connect(reply, &QNetworkReply::finished, this, [this, reply, too_large, done = std::move(done)] {
    reply->deleteLater();
    --in_flight_;
    if (!reply->property("abandoned").toBool()) done(AnswerOf(*reply, *too_large));
    if (in_flight_ == 0) emit Idle();
  });
}

void BoardHttp::AbortAll() {
  if (manager_ == nullptr) return;
  for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>()) {
    // Set before abort(), whose finished handler reads it at once.
    reply->setProperty("abandoned", true);
    reply->abort();
  }
}

}  // namespace zumbra::app
