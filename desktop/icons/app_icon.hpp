#pragma once
// The program's icon as a 256 x 256 PNG image compiled into the executable,
// rendered at build time from desktop/icons/zenfold.svg. The window sets it
// as its own and the default icon, so the taskbar shows it even when the
// program runs from the build tree without installed theme icons.
#include <span>

namespace zf {

// Empty when the build had no SVG renderer.
std::span<const unsigned char> app_icon_png();

}  // namespace zf
