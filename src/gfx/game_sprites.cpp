/*
 * Loads the game's sprites from a resource store, releases them in reverse order, and picks a bee
 * by number.
 */
#include "gfx/game_sprites.h"

#include <iterator>

#include "gfx/bitmap_resource.h"

namespace zumbra::gfx {

void GameSprites::Create(const ResourceStore& store) {
  BEE1 = TSprite::CreateFromResource(store, "BEE1");
  BEE2 = TSprite::CreateFromResource(store, "BEE2");
  BEE3 = TSprite::CreateFromResource(store, "BEE3");
  BEE4 = TSprite::CreateFromResource(store, "BEE4");
  BEE5 = TSprite::CreateFromResource(store, "BEE5");
  BEE6 = TSprite::CreateFromResource(store, "BEE6");
  STINGER = TSprite::CreateFromResource(store, "STINGER");
  POOF = TSprite::CreateFromResource(store, "POOF");
  CANFADE = TSprite::CreateFromResource(store, "CANFADE");
  SPRAY = TSprite::CreateFromResource(store, "SPRAY");
  CAN = TSprite::CreateFromResource(store, "CAN");
}

// Resetting an empty pointer does nothing, so this also works after a Create that stopped halfway,
// or when called twice.
void GameSprites::Destroy() {
  CAN.reset();
  SPRAY.reset();
  CANFADE.reset();
  POOF.reset();
  STINGER.reset();
  BEE6.reset();
  BEE5.reset();
  BEE4.reset();
  BEE3.reset();
  BEE2.reset();
  BEE1.reset();
}

// Dereferences the chosen pointer, so Create must have succeeded first. Kind 5 gives BEE6; -1 and
// 6 both give BEE1.
const TSprite& GameSprites::Bee(int kind) const {
  const std::unique_ptr<TSprite>* bees[] = {&BEE1, &BEE2, &BEE3, &BEE4, &BEE5, &BEE6};
  // Any other kind draws as the first, so that no lookup leaves the table.
  const int count = static_cast<int>(std::size(bees));
  return **bees[kind >= 0 && kind < count ? kind : 0];
}

}  // namespace zumbra::gfx
