#pragma once
// Sends the player's games to the score board once they opted in: each ended game's replay
// goes to the outbox, and the outbox to the board, one replay after another, in the
// background. A board that cannot take one now (no network, down, 429, 503, a garbage
// answer) leaves it and the rest waiting for the next game or the next start; a replay leaves
// the outbox only when the board has judged it. The player's id and token are asked for at
// the first sending and kept (board_player.h).

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "desktop/board/board_answers.h"
#include "desktop/board/board_http.h"
#include "desktop/board/board_player.h"
#include "desktop/board/outbox.h"
#include "desktop/files/player_settings.h"
#include "game/game_driver.h"

namespace zumbra::app {

// The last game sent, as the Score Board dialog tells it.
struct SentGame {
  enum class State { None, Waiting, Sent, Judged };
  State state = State::None;
  SubmissionAnswer answer;  // when judged
  QString problem;          // why it still waits, when it does
};

class BoardSender : public QObject {
  Q_OBJECT

 public:
  BoardSender(Outbox outbox, std::filesystem::path player_folder, QObject* parent = nullptr);

  // The player's choice; a new address or name applies from the next sending on.
  void SetChoice(const BoardChoice& choice);
  // Sending is on and the board's address is one.
  bool Enabled() const;
  // The board's base (BoardBase) of the address chosen, empty for no board.
  QString Base() const { return http_.Base(); }

  // A game the player played has ended: its replay waits in the outbox, then everything
  // waiting goes. Nothing happens while sending is off.
  void GameEnded(const std::string& replay_text);
  // Sends what waits in the outbox (at the start, and at each new game).
  void SendWaiting();
  // At the program's end: lets the requests under way finish, for at most `limit`.
  void FinishWithin(std::chrono::milliseconds limit);

  const SentGame& LastGame() const { return last_game_; }
  // The player on this board, once the board has made one.
  std::optional<BoardPlayer> Player() const;
  bool Busy() const { return http_.InFlight() > 0 || sending_; }

 signals:
  void LastGameChanged();

 private:
  bool LoadPlayers();
  void WithPlayer(std::function<void()> then);
  void MakePlayer(std::function<void()> then);
  void RenamePlayer(std::function<void()> then);
  void SendNext();
  void Submitted(const std::string& name, const BoardAnswer& answer);
  void Waits(const std::string& name, const QString& problem);
  void Judged(const std::string& name, const SubmissionAnswer& answer);
  void PollPending();
  void Polled(const std::string& name, const BoardAnswer& answer);
  QByteArray Authorization() const;

  Outbox outbox_;
  std::filesystem::path player_folder_;
  BoardChoice choice_;
  BoardHttp http_;
  std::optional<BoardPlayers> players_;  // loaded at the first sending
  bool sending_ = false;                 // a round through the outbox is under way
  bool closing_ = false;
  std::vector<std::string> round_;               // what this round has still to send
  std::map<std::string, std::int64_t> pending_;  // sent, not yet judged: outbox name -> id
  int polls_left_ = 0;
  QTimer poll_;
  std::string last_name_;  // the outbox name of the last game ended
  SentGame last_game_;
};

// The window's sink of recorded games: the replay files first, then the board. Watched games
// are never recorded, so never sent; nor is a game ended before its first tick.
class SendingSink : public game::RecordingSink {
 public:
  SendingSink(game::RecordingSink& files, BoardSender& sender) : files_(files), sender_(sender) {}
  void GameRecorded(const game::Replay& replay, bool complete) override;

 private:
  game::RecordingSink& files_;
  BoardSender& sender_;
};

}  // namespace zumbra::app
