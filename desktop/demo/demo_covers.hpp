#pragma once
// Cover pictures of the demo machine, drawn from each app's title and the
// colour of its appid (no game art). The demo generator writes them as SVG
// drawings at the places the Steam client keeps covers, named after the
// picture they become plus ".svg"; the build turns each into that picture
// (draw_covers.cmake) with rsvg-convert and ImageMagick. The places cover
// every layout the cover index reads: the main account's grid folder, the
// library cache's app folders (with and without a hashed sub-folder) and the
// older flat names, for covers and for header pictures.
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/demo/demo_catalog.hpp"

namespace zf::demo {

struct CoverDrawing {
  std::filesystem::path path;  // below the Steam root, ending in ".jpg.svg" or ".png.svg"
  std::string svg;
};

enum class CoverShape { Portrait, Header };

// One drawing: a 600x900 portrait cover or a 460x215 header picture.
std::string cover_svg(const DemoApp& app, CoverShape shape);

// The drawings of every app of the demo library, in catalogue order.
std::vector<CoverDrawing> demo_cover_drawings();

// "#rrggbb" of a colour given as hue (degrees), saturation and lightness
// (percent), as CSS hsl() defines it.
std::string hsl_hex(double hue, double saturation, double lightness);

}  // namespace zf::demo
