#pragma once
// The eleven sprites of the game, created together from the resources of the same names
// and destroyed together in the reverse order.

#include <memory>

#include "gfx/sprite.h"

namespace zumbra::gfx {

class ResourceStore;

struct GameSprites {
  std::unique_ptr<TSprite> SPRAY, STINGER, CAN, CANFADE, POOF;
  std::unique_ptr<TSprite> BEE1, BEE2, BEE3, BEE4, BEE5, BEE6;

  // Creates BEE1..BEE6, STINGER, POOF, CANFADE, SPRAY, CAN in that order. A picture that
  // cannot be loaded raises its error; the sprites made before it stay until Destroy.
  void Create(const ResourceStore& store);
  // Destroys CAN, SPRAY, CANFADE, POOF, STINGER, BEE6..BEE1 in that order.
  void Destroy();
  // The bee sprite for a kind 0..5.
  const TSprite& Bee(int kind) const;
};

}  // namespace zumbra::gfx
