#include "core/steam/root_places.hpp"

#include <array>

namespace zf::steam {

std::span<const std::string_view> home_steam_folders() {
  // The client's own link to its data, the native install, the Flatpak
  // sandbox and the Snap package's data folder.
  static constexpr std::array<std::string_view, 4> kFolders = {
      ".steam/steam", ".local/share/Steam", ".var/app/com.valvesoftware.Steam/.local/share/Steam",
      "snap/steam/common/.local/share/Steam"};
  return kFolders;
}

}  // namespace zf::steam
