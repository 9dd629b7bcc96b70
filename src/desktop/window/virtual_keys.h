#pragma once
// The key codes the keyboard hook hands to the game, from Qt's key numbers.

#include <cstdint>

namespace zumbra::app {

// The virtual-key code of a Qt key (Qt::Key), or 0 for a key the game has no code for.
std::uint16_t VirtualKeyFromQtKey(int qt_key);

}  // namespace zumbra::app
