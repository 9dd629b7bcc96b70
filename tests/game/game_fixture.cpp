/*
 * Builds the solid-colour sprites and the already started game that the tests run on. One table of
 * names, sizes and colours feeds both the sprites and BlockColor, so a test compares pixels with
 * the colour really painted. The fixture's constructor activates the game and starts it, and the
 * helpers after it read the host's event log or write bee slots directly.
 */
#include "game_fixture.h"

#include <map>

namespace zumbra::testing {

namespace {

struct Block {
  const char* name;
  int width, height;
  gfx::ColorRef color;
};
constexpr Block kBlocks[] = {
    {"SPRAY", 40, 160, 0x00FFFFFF},   {"STINGER", 10, 20, 0x00808080}, {"CAN", 33, 60, 0x000000FF},
    {"CANFADE", 60, 240, 0x00000080}, {"POOF", 40, 160, 0x00C0C0C0},   {"BEE1", 39, 54, 0x0000FFFF},
    {"BEE2", 50, 60, 0x000080FF},     {"BEE3", 42, 58, 0x000000C0},    {"BEE4", 60, 82, 0x00008000},
    {"BEE5", 59, 84, 0x00004080},     {"BEE6", 59, 104, 0x0000C0C0},
};

// A magenta corner pixel makes magenta the transparent colour; the rest is the block.
std::unique_ptr<gfx::TSprite> MakeBlock(const Block& b) {
  auto bitmap = std::make_unique<gfx::Surface>(b.width, b.height);
  bitmap->FillRect(0, 0, b.width, b.height, b.color);
  bitmap->SetPixelAt(0, 0, gfx::PixelFromColor(kMagenta));
  return gfx::TSprite::CreateFromBitmap(std::move(bitmap));
}

}  // namespace

BlockSprites::BlockSprites() {
  std::map<std::string, std::unique_ptr<gfx::TSprite>*> slots = {
      {"SPRAY", &SPRAY}, {"STINGER", &STINGER}, {"CAN", &CAN},   {"CANFADE", &CANFADE},
      {"POOF", &POOF},   {"BEE1", &BEE1},       {"BEE2", &BEE2}, {"BEE3", &BEE3},
      {"BEE4", &BEE4},   {"BEE5", &BEE5},       {"BEE6", &BEE6}};
  // Every name in the table must also be a key of slots: for a missing one, operator[] would
  // insert a null pointer, which is then dereferenced.
  for (const Block& b : kBlocks) *slots[b.name] = MakeBlock(b);
}

gfx::Pixel BlockColor(const std::string& picture) {
  for (const Block& b : kBlocks) {
    if (picture == b.name) return gfx::PixelFromColor(b.color);
  }
  return 0;
}

GameTest::GameTest() {
  game.Activate();
  game.NewGame();
}

std::vector<std::string> GameTest::Calls() const {
  std::vector<std::string> calls;
  for (const auto& e : host.Events()) calls.push_back(e["call"].get<std::string>());
  return calls;
}

void GameTest::ClearSwarm(int active) {
  // Even the bees left active are parked here, with a zero step, until a test places them.
  for (int i = 0; i < game::kBeeSlots; ++i) PlaceBee(i, 10000, -10000);
  // LastActiveBee is an index, so no active bees is stored as -1.
  w.LastActiveBee = static_cast<std::int16_t>(active - 1);
}

void GameTest::PlaceBee(int i, int x, int y, int dx, int dy, int kind) {
  w.BeeX[i] = static_cast<std::int16_t>(x);
  w.BeeY[i] = static_cast<std::int16_t>(y);
  w.BeeDX[i] = static_cast<std::int16_t>(dx);
  w.BeeDY[i] = static_cast<std::int16_t>(dy);
  w.BeeKind[i] = static_cast<std::int16_t>(kind);
  w.BeeFrame[i] = 0;
}

}  // namespace zumbra::testing
