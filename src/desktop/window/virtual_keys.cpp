/*
 * Turns a Qt key number into a 16-bit virtual-key code without keeping any state: ranges first,
 * then single keys.
 */
#include "desktop/window/virtual_keys.h"

#include <Qt>

namespace zumbra::app {

std::uint16_t VirtualKeyFromQtKey(int qt_key) {
  // Qt numbers letters by their capitals' ASCII codes, as virtual-key codes do, so A stays 0x41.
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return static_cast<std::uint16_t>(qt_key);
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return static_cast<std::uint16_t>(qt_key);
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) {
    // Qt's function-key numbers exceed 16 bits, so the offset is taken before narrowing: F5 gives
    // 0x70 + 4 = 0x74.
    return static_cast<std::uint16_t>(0x70 + (qt_key - Qt::Key_F1));
  }
  switch (qt_key) {
    case Qt::Key_Backspace:
      return 0x08;
    case Qt::Key_Tab:
      return 0x09;
    case Qt::Key_Return:
    // The keypad's Enter becomes indistinguishable from Return.
    case Qt::Key_Enter:
      return 0x0D;
    case Qt::Key_Shift:
      return 0x10;
    case Qt::Key_Control:
      return 0x11;
    case Qt::Key_Alt:
      return 0x12;
    case Qt::Key_Pause:
      return 0x13;
    case Qt::Key_Escape:
      return 0x1B;
    case Qt::Key_Space:
      return 0x20;
    case Qt::Key_PageUp:
      return 0x21;
    case Qt::Key_PageDown:
      return 0x22;
    case Qt::Key_End:
      return 0x23;
    case Qt::Key_Home:
      return 0x24;
    case Qt::Key_Left:
      return 0x25;
    case Qt::Key_Up:
      return 0x26;
    case Qt::Key_Right:
      return 0x27;
    case Qt::Key_Down:
      return 0x28;
    case Qt::Key_Insert:
      return 0x2D;
    case Qt::Key_Delete:
      return 0x2E;
    default:
      // No other branch yields 0, so it unambiguously means no code.
      return 0;
  }
}

}  // namespace zumbra::app
