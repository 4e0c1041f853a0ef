#include "core/steam/root_places.hpp"

namespace zf::steam {

// Windows installs are found through the install folders and the
// environment; nothing lives under the home folder.
std::span<const std::string_view> home_steam_folders() { return {}; }

}  // namespace zf::steam
