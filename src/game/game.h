#pragma once
// The game's operations on its world: a new game, the tick and its phases, and the world
// side of the player's input. Draws into imgWork and presents into imgSpace.

#include <array>
#include <cstdint>

#include "game/damage_list.h"
#include "game/game_host.h"
#include "game/random.h"
#include "game/world.h"

namespace zumbra::gfx {
class Surface;
class TSprite;
struct GameSprites;
}  // namespace zumbra::gfx

namespace zumbra::game {

// Key codes and the key-down message number as the keyboard hook sees them.
inline constexpr std::uint16_t WM_KEYDOWN = 256;
inline constexpr std::uint16_t VK_SPACE = 32;
inline constexpr std::uint16_t VK_LEFT = 37;
inline constexpr std::uint16_t VK_UP = 38;
inline constexpr std::uint16_t VK_RIGHT = 39;
inline constexpr std::uint16_t VK_DOWN = 40;

class Game {
 public:
  Game(GameHost& host, Random& random, const gfx::GameSprites& sprites, gfx::Surface& imgWork,
       gfx::Surface& imgSpace);

  World world;

  // Off, the game neither draws nor presents: the world, the generator and every host call
  // but the repaints go exactly as drawn, only faster, for a judge that needs no picture.
  // The sprites and the back buffer are then never touched.
  void SetDrawing(bool drawing) { drawing_ = drawing; }

  // The world side of the main window's first activation: timer off, imgWork sized to the
  // playfield, the playfield cleared, the score table filled, the can placed and drawn.
  void Activate();

  // A new game.
  void NewGame();
  void SpawnBee(std::int16_t index, std::int16_t kind);
  void UpdateCanIcons();

  // One tick of the game timer, and the game-over sequence it ends with.
  void Timer1Timer();
  void GameOver();

  // Player input. AppMessage returns true when the game took the key (Handled).
  bool AppMessage(std::uint16_t message, std::uint16_t key);
  void FormKeyUp();
  // Returns how far the cursor must be pushed back horizontally (-20, 0 or +20).
  std::int16_t imgSpaceMouseMove(std::int16_t x);
  void imgSpaceMouseDown();
  void PauseClick();

  // The phases of the tick, in the order it runs them.
  void ClearWork();
  void MoveCan();
  void FireSpray();
  void UpdateSprays();
  void UpdateStingers();
  void UpdateBees();
  void LaunchStinger(std::int16_t bee);
  void UpdateEffects();
  void ShowScore();
  void PresentWork();

  // Takes a can away and starts the can fade.
  void LoseCan();

  // The game-over message for the current score.
  void GameOverText(char (&text)[96]) const;

  std::int16_t PlayfieldWidth() const;
  std::int16_t PlayfieldHeight() const;

 private:
  // Draws a sprite frame into the back buffer and remembers where.
  void DrawWork(const gfx::TSprite& sprite, std::int16_t x, std::int16_t y, std::int16_t frame,
                std::int16_t frame_height);
  void CopyToPlayfield(const PlayfieldRect& rect);
  void KillBee(int shot, int bee);
  void SteerBee(int i);
  void MoveBee(int i);

  GameHost& host_;
  Random& random_;
  const gfx::GameSprites& sprites_;
  gfx::Surface& imgWork_;
  gfx::Surface& imgSpace_;
  DamageList work_damage_;   // painted into imgWork since it was last black
  DamageList shown_damage_;  // painted into the frame imgSpace shows
  std::array<PlayfieldRect, 2 * DamageList::kCapacity> changed_{};  // handed to the host
  bool drawing_ = true;
};

}  // namespace zumbra::game
