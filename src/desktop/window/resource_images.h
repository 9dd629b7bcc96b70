#pragma once
// The program's icons from its embedded resources, as Qt images.

#include <QImage>

#include <string_view>

namespace zumbra::app {

// The named picture (a BMP file or a packed DIB) decoded as it is; a null image when the
// program has no resource of that name.
QImage ResourceImage(std::string_view name);

// The program icon (MAINICON, or ICON in stores that name it so).
QImage ProgramIconImage();

}  // namespace zumbra::app
