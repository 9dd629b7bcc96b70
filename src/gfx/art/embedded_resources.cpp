/*
 * Default-constructs one store on first call and shares it afterwards.
 */
#include "gfx/bitmap_resource.h"

namespace zumbra::gfx {

const ResourceStore& EmbeddedResources() {
  static const ResourceStore store;
  return store;
}

}  // namespace zumbra::gfx
