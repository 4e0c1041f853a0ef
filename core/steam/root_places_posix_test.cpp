/*
 * Pins the exact home-relative folders and their order on Linux, since the order decides which
 * folder wins when two of them score the same during discovery.
 */
#include "core/steam/root_places.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace zf::steam {
namespace {

TEST(HomeSteamFolders, LinuxInstallsAsPeopleHaveThem) {
  const auto places = home_steam_folders();
  EXPECT_EQ(std::vector<std::string_view>(places.begin(), places.end()),
            (std::vector<std::string_view>{".steam/steam", ".local/share/Steam",
                                           ".var/app/com.valvesoftware.Steam/.local/share/Steam",
                                           "snap/steam/common/.local/share/Steam"}));
}

}  // namespace
}  // namespace zf::steam
