#include "desktop/board/board_sender.h"

#include <QEventLoop>
#include <QJsonDocument>

#include <algorithm>
#include <iostream>
#include <sstream>

#include "game/replay.h"
#include "verify/board_name.h"

namespace zumbra::app {
namespace {

// A poll a second while the board judges, for a minute at most; what it has not judged by
// then is asked for again at the next start.
constexpr int kPollMs = 1000;
constexpr int kPolls = 60;

QByteArray NameBody(const std::string& name) {
  return QJsonDocument(QJsonObject{{"name", QString::fromStdString(name)}})
      .toJson(QJsonDocument::Compact);
}

QString Problem(const BoardAnswer& answer) {
  if (answer.status == 0) return "the board did not answer: " + answer.failure;
  if (!answer.failure.isEmpty()) {
    return QString("the board answered %1: %2").arg(answer.status).arg(answer.failure);
  }
  return QString("the board answered %1").arg(answer.status);
}

// The board will never take this replay: no replay, another player's, too large, not text.
// Only in the board's own words: a proxy in front of it (or a page where no board is) may
// answer 404, 408 or 413 of its own, and the game would be lost for nothing.
bool Refused(const BoardAnswer& answer) {
  static constexpr int kRefusals[] = {400, 409, 413, 415};
  return answer.json && !answer.failure.isEmpty() &&
         std::find(std::begin(kRefusals), std::end(kRefusals), answer.status) !=
             std::end(kRefusals);
}

}  // namespace

BoardSender::BoardSender(Outbox outbox, std::filesystem::path player_folder, QObject* parent)
    : QObject(parent), outbox_(std::move(outbox)), player_folder_(std::move(player_folder)) {
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, [this] { PollPending(); });
}

void BoardSender::SetChoice(const BoardChoice& choice) {
  if (choice.address != choice_.address) pending_.clear();
  choice_ = choice;
  http_.SetBase(BoardBase(QString::fromStdString(choice.address)));
}

bool BoardSender::Enabled() const {
  return choice_.send && !Base().isEmpty();
}

std::optional<BoardPlayer> BoardSender::Player() const {
  if (!players_) return std::nullopt;
  const auto found = players_->find(Base().toStdString());
  if (found == players_->end()) return std::nullopt;
  return found->second;
}

QByteArray BoardSender::Authorization() const {
  const std::optional<BoardPlayer> player = Player();
  if (!player) return {};
  return "Bearer " + QByteArray::number(static_cast<qlonglong>(player->id)) + ":" +
         QByteArray::fromStdString(player->token);
}

void BoardSender::GameEnded(const std::string& replay_text) {
  if (!Enabled()) return;
  const std::string name = outbox_.Add(replay_text);
  if (name.empty()) return;
  last_name_ = name;
  last_game_ = {SentGame::State::Waiting, {}, {}};
  emit LastGameChanged();
  // A round under way takes it as its last; otherwise a round starts for it.
  if (sending_) {
    round_.push_back(name);
  } else {
    SendWaiting();
  }
}

void BoardSender::SendWaiting() {
  if (!Enabled() || sending_ || closing_) return;
  round_.clear();
  for (const std::string& name : outbox_.Waiting()) {
    if (!pending_.contains(name)) round_.push_back(name);
  }
  if (round_.empty()) return;
  // At the start the newest game waiting is the last one played, left by the run before.
  if (last_name_.empty()) {
    last_name_ = round_.back();
    last_game_ = {SentGame::State::Waiting, {}, {}};
    emit LastGameChanged();
  }
  sending_ = true;
  WithPlayer([this] { SendNext(); });
}

bool BoardSender::LoadPlayers() {
  if (players_) return true;
  try {
    players_ = LoadBoardPlayers(player_folder_);
    return true;
  } catch (const std::exception& error) {
    // Never written over: the file may hold the player's only token for another board.
    std::cerr << "zumbra: nothing sent to the board: " << error.what() << '\n';
    Waits(last_name_, QString::fromStdString(error.what()));
    return false;
  }
}

void BoardSender::WithPlayer(std::function<void()> then) {
  if (!LoadPlayers()) {
    sending_ = false;
    return;
  }
  const std::optional<BoardPlayer> player = Player();
  if (!player) {
    MakePlayer(std::move(then));
  } else if (player->name != choice_.name && !verify::NameProblem(choice_.name)) {
    RenamePlayer(std::move(then));
  } else {
    then();
  }
}

void BoardSender::MakePlayer(std::function<void()> then) {
  if (const auto problem = verify::NameProblem(choice_.name)) {
    Waits(last_name_, QString::fromStdString(*problem));
    sending_ = false;
    return;
  }
  const BoardHttp::Request request{
      "POST", "/api/v1/players",   NameBody(choice_.name), "application/json",
      {},     kMaxBoardAnswerBytes};
  http_.Send(request, [this, then = std::move(then), base = Base().toStdString(),
                       name = choice_.name](const BoardAnswer& answer) {
    const auto made = answer.json ? ReadNewPlayer(*answer.json) : std::nullopt;
    if (answer.status != 201 || !made) {
      Waits(last_name_, Problem(answer));
      sending_ = false;
      return;
    }
    (*players_)[base] = {made->id, made->token.toStdString(), name};
    try {
      SaveBoardPlayers(player_folder_, *players_);
    } catch (const std::exception& error) {
      std::cerr << "zumbra: the board's player not kept: " << error.what() << '\n';
    }
    then();
  });
}

// A name the board refuses to change is no reason to keep the games back.
void BoardSender::RenamePlayer(std::function<void()> then) {
  const std::optional<BoardPlayer> player = Player();
  const BoardHttp::Request request{"PUT",
                                   QString("/api/v1/players/%1").arg(player->id),
                                   NameBody(choice_.name),
                                   "application/json",
                                   Authorization(),
                                   kMaxBoardAnswerBytes};
  http_.Send(request, [this, then = std::move(then), base = Base().toStdString(),
                       name = choice_.name](const BoardAnswer& answer) {
    if (answer.status == 200 && players_->contains(base)) {
      (*players_)[base].name = name;
      try {
        SaveBoardPlayers(player_folder_, *players_);
      } catch (const std::exception& error) {
        std::cerr << "zumbra: the board's player not kept: " << error.what() << '\n';
      }
    }
    then();
  });
}

void BoardSender::SendNext() {
  if (round_.empty()) {
    sending_ = false;
    if (!pending_.empty() && !closing_ && !poll_.isActive()) {
      polls_left_ = kPolls;
      poll_.start();
    }
    return;
  }
  const std::string name = round_.front();
  round_.erase(round_.begin());
  const std::string text = outbox_.Text(name);
  if (text.empty()) {
    SendNext();
    return;
  }
  const BoardHttp::Request request{
      "POST",       "/api/v1/submissions", QByteArray::fromStdString(text),
      "text/plain", Authorization(),       kMaxBoardAnswerBytes};
  http_.Send(request, [this, name](const BoardAnswer& answer) { Submitted(name, answer); });
}

void BoardSender::Submitted(const std::string& name, const BoardAnswer& answer) {
  const auto judged = answer.json ? ReadSubmission(*answer.json) : std::nullopt;
  if ((answer.status == 202 || answer.status == 200) && judged) {
    if (judged->status != SubmissionAnswer::Status::Pending) {
      Judged(name, *judged);
    } else {
      pending_[name] = judged->id;
      polls_left_ = kPolls;
      if (name == last_name_) {
        last_game_ = {SentGame::State::Sent, *judged, {}};
        emit LastGameChanged();
      }
    }
    SendNext();
    return;
  }
  if (Refused(answer)) {
    SubmissionAnswer rejected;
    rejected.status = SubmissionAnswer::Status::Rejected;
    rejected.reason = answer.failure;
    Judged(name, rejected);
    SendNext();
    return;
  }
  // A board that no longer knows the player (made again, say) makes a new one next time.
  if (answer.status == 401 || answer.status == 403) players_->erase(Base().toStdString());
  Waits(name, Problem(answer));
  round_.clear();
  SendNext();
}

void BoardSender::Waits(const std::string& name, const QString& problem) {
  if (name.empty() || name != last_name_) return;
  last_game_.state = SentGame::State::Waiting;
  last_game_.problem = problem.left(kMaxBoardTextLength);
  emit LastGameChanged();
}

void BoardSender::Judged(const std::string& name, const SubmissionAnswer& answer) {
  outbox_.Remove(name);
  pending_.erase(name);
  if (name != last_name_) return;
  last_game_ = {SentGame::State::Judged, answer, {}};
  emit LastGameChanged();
}

void BoardSender::PollPending() {
  if (pending_.empty() || closing_ || --polls_left_ < 0) {
    poll_.stop();
    return;
  }
  // One question at a time: a slow board is not asked again before it has answered.
  if (http_.InFlight() > 0) return;
  for (const auto& [name, id] : pending_) {
    http_.Send(BoardHttp::Get(QString("/api/v1/submissions/%1").arg(id)),
               [this, name = name](const BoardAnswer& answer) { Polled(name, answer); });
  }
}

// A board gone quiet goes on to no verdict: the game waits to be sent again, in the next
// round, and the board answers it again with the verdict it has by then.
void BoardSender::Polled(const std::string& name, const BoardAnswer& answer) {
  if (!pending_.contains(name)) return;
  if (answer.status == 0) {
    pending_.erase(name);
    Waits(name, Problem(answer));
    return;
  }
  const auto judged = answer.json ? ReadSubmission(*answer.json) : std::nullopt;
  if (answer.status == 200 && judged && judged->status != SubmissionAnswer::Status::Pending) {
    Judged(name, *judged);
  }
}

void BoardSender::FinishWithin(std::chrono::milliseconds limit) {
  closing_ = true;
  poll_.stop();
  if (http_.InFlight() > 0) {
    QEventLoop loop;
    connect(&http_, &BoardHttp::Idle, &loop, &QEventLoop::quit);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
  }
  http_.AbortAll();
}

void SendingSink::GameRecorded(const game::Replay& replay, bool complete) {
  files_.GameRecorded(replay, complete);
  // A game ended before its first tick was never played.
  if (!complete || replay.final_tick == 0 || !sender_.Enabled()) return;
  std::ostringstream text;
  game::WriteReplay(replay, text);
  sender_.GameEnded(text.str());
}

}  // namespace zumbra::app
