#pragma once
// One page's game: the world, its playfield and back buffer, the sprites, the queued host
// calls and the table, the game driver that records every game and plays replays back, plus
// the playfield as RGBA bytes for the page's canvas.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "game/game_driver.h"
#include "game/random.h"
#include "game/replay.h"
#include "game/replay_recorder.h"
#include "gfx/game_sprites.h"
#include "gfx/surface.h"
#include "web/api/page_high_scores.h"
#include "web/api/web_host.h"

namespace zumbra::web {

inline constexpr int kPlayfieldWidth = 569;
inline constexpr int kPlayfieldHeight = 385;
// The largest replay file the page takes: the replay reader's own limit.
inline constexpr std::size_t kMaxReplayBytes = game::kMaxReplayFileBytes;

// Keeps the replay of the last recorded game as the text of its file, for downloading and
// for the score board, and tells the page of each one.
class LastReplay : public game::RecordingSink {
 public:
  explicit LastReplay(WebHost& host) : host_(host) {}
  void GameRecorded(const game::Replay& replay, bool complete) override;
  const std::string& Text() const { return text_; }

 private:
  WebHost& host_;
  std::string text_;
};

class PageSession {
 public:
  explicit PageSession(std::uint64_t seed);

  // The main window's first activation: sprites made, playfield cleared, can drawn.
  void Activate();

  // Brings the RGBA copy up to date with the rectangles repainted since the last call and
  // keeps them listed for the page (the whole field when there were too many).
  void CopyChangedPixels();

  const std::uint8_t* Rgba() const { return rgba_.data(); }

  // New Game from a daily start: the day (YYYY-MM-DD) and its generator state, as the board
  // gives them. A day that is no date raises Exception and changes nothing.
  void NewDailyGame(std::string_view date, const game::RandomState& day);
  // The game in play is of a daily swarm.
  bool DailyGame() const { return driver.Recording() && !recorder.Recorded().daily.empty(); }

  // One period of the timer. A watched replay that stops matching ends with the same report
  // as in the window.
  void Tick();

  // Reads a .zrp text in full, straight from the page's copy of it, then starts watching it;
  // a bad file raises the reader's error ("line N: ...") and changes nothing.
  void Watch(std::string_view text);

  PageHighScores high_scores;
  WebHost host{high_scores};
  game::Random random;
  gfx::Surface imgSpace{kPlayfieldWidth, kPlayfieldHeight};
  gfx::Surface imgWork;
  gfx::GameSprites sprites;
  game::Game game{host, random, sprites, imgWork, imgSpace};
  game::ReplayRecorder recorder;
  LastReplay last_replay{host};
  game::GameDriver driver{game, host, random};

 private:
  void CopyRect(int left, int top, int width, int height);

  std::vector<std::uint8_t> rgba_;  // made once, before any game
};

}  // namespace zumbra::web
