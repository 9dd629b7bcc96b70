/*
 * Builds a game that needs no window and can fill its swarm with bees of all kinds, their heights
 * drawn from the game's own seeded generator.
 */
#include "headless_game.h"

namespace zumbra::sim {

namespace {
// Lets the sprites be created inside the initializer list, before the game receives them.
const gfx::GameSprites& Created(gfx::GameSprites& sprites, const gfx::ResourceStore& store) {
  sprites.Create(store);
  return sprites;
}
}  // namespace

HeadlessGame::HeadlessGame(game::GameHost& host, std::uint64_t seed, int width, int height,
                           const gfx::ResourceStore& store, bool start)
    : random(seed),
      imgSpace(width, height),
      game(host, random, Created(sprites, store), imgWork, imgSpace) {
  game.Activate();
  if (start) game.NewGame();
}

void HeadlessGame::FillSwarm() {
  game::World& w = game.world;
  w.LastActiveBee = w.LastBee;
  for (int i = 0; i <= w.LastBee; ++i) {
    w.BeeKind[i] = static_cast<std::int16_t>(i % game::kBeeKinds);
    w.BeeY[i] = random(game.PlayfieldHeight() - 60);
  }
}

}  // namespace zumbra::sim
