#pragma once
// The program's icons from its embedded resources, as Qt images.

#include <QIcon>
#include <QImage>

#include <string_view>

namespace zumbra::app {

// The named picture (a BMP file or a packed DIB) decoded as it is; a null image when the
// program has no resource of that name.
QImage ResourceImage(std::string_view name);

// The program icon (MAINICON, or ICON in stores that name it so).
QImage ProgramIconImage();

// The window's icon: the program icon at 32 x 32 and at whole multiples of it up to 256, each
// pixel a square, so the desktop never has to enlarge the small one.
QIcon ProgramWindowIcon();

}  // namespace zumbra::app
