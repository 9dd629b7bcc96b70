/*
 * Shows one help topic at a time and keeps a trail of those visited. ShowContext, Back and Forward
 * first settle seen_ and at_, then call Display, which reads and parses the file again and gives
 * ShowPage either the topic or a message. Links and the Contents button go through ShowContext and
 * so join the trail, while Back and Forward only move along it.
 */
#include "desktop/dialogs/help_window.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

#include "desktop/dialogs/help_topics.h"

namespace zumbra::app {

HelpWindow::HelpWindow(QString help_file, QWidget* parent)
    : QDialog(parent), help_file_(std::move(help_file)), browser_(new QTextBrowser(this)) {
  setObjectName("HelpWindow");
  setWindowTitle("Zumbra Help");
  resize(460, 400);
  // Otherwise the browser would try to load the link as a document itself; anchorClicked is
  // emitted either way.
  browser_->setOpenLinks(false);
  // Links name other topics by number: <a href="2000">.
  connect(browser_, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& link) { ShowContext(link.toString().toInt()); });
  back_ = new QPushButton("&Back", this);
  back_->setObjectName("HelpBack");
  forward_ = new QPushButton("&Forward", this);
  forward_->setObjectName("HelpForward");
  auto* contents = new QPushButton("&Contents", this);
  contents->setObjectName("HelpContents");
  connect(back_, &QPushButton::clicked, this, &HelpWindow::Back);
  connect(forward_, &QPushButton::clicked, this, &HelpWindow::Forward);
  connect(contents, &QPushButton::clicked, this, [this] { ShowContext(kHelpContents); });
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(4, 4, 4, 0);
  buttons->addWidget(contents);
  buttons->addWidget(back_);
  buttons->addWidget(forward_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(buttons);
  layout->addWidget(browser_);
  UpdateButtons();
}

void HelpWindow::ShowContext(int context) {
  // With 1, 1000 and 2000 seen and Back at 1000, at_ is 1, so 2000 is cut and the new topic
  // becomes the third. On an empty trail the resize would add a topic 0 that was never shown.
  if (!seen_.empty()) seen_.resize(at_ + 1);
  seen_.push_back(context);
  at_ = seen_.size() - 1;
  Display(context);
}

void HelpWindow::Back() {
  if (at_ == 0 || seen_.empty()) return;
  Display(seen_[--at_]);
}

void HelpWindow::Forward() {
  // Adding to at_ holds for an empty trail too, where the unsigned size less one would wrap round.
  if (at_ + 1 >= seen_.size()) return;
  Display(seen_[++at_]);
}

void HelpWindow::UpdateButtons() {
  back_->setEnabled(at_ > 0);
  forward_->setEnabled(at_ + 1 < seen_.size());
}

void HelpWindow::Display(int context) {
  current_ = context;
  // Done before the file is read, so the buttons fit the trail even when only a message can be
  // shown.
  UpdateButtons();
  QFile file(help_file_);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowPage("Help unavailable",
             QString("<p>The help file %1 cannot be opened.</p>").arg(help_file_.toHtmlEscaped()));
    return;
  }
  const QByteArray text = file.readAll();
  // The view points into text, which must live until the parsing is done; the topics hold copies
  // of their own.
  const auto topics = ParseHelpTopics(std::string_view(text.constData(), text.size()));
  const auto topic = topics.find(context);
  // A link that is not a number arrives as 0 and ends here, unless the file has a topic 0.
  if (topic == topics.end()) {
    ShowPage("Help unavailable",
             QString("<p>The help file has no topic number %1.</p>").arg(context));
    return;
  }
  ShowPage(QString::fromStdString(topic->second.title), QString::fromStdString(topic->second.body));
}

QString HelpWindow::Text() const {
  return browser_->toPlainText();
}

void HelpWindow::ShowPage(const QString& title, const QString& html) {
  setWindowTitle("Zumbra Help - " + title);
  // The title is plain text and is escaped; the body is already HTML and goes in as it stands.
  browser_->setHtml("<h2>" + title.toHtmlEscaped() + "</h2>" + html);
  show();
  raise();
  activateWindow();
}

}  // namespace zumbra::app
