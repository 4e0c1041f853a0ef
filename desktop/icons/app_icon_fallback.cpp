// Used when the build machine had no SVG renderer: the window then keeps the
// desktop's default icon.
#include "desktop/icons/app_icon.hpp"

namespace zf {

std::span<const unsigned char> app_icon_png() { return {}; }

}  // namespace zf
