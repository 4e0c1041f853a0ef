#pragma once
// Games Ubisoft Connect installed, from the registry entries it keeps for
// each ("HKLM\SOFTWARE\WOW6432Node\Ubisoft\Launcher\Installs\<id>": InstallDir).
// The launcher's names of its games live in binary records of its
// configuration cache, which are not read: a game is titled after its
// install folder, which the launcher names after the game.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/platforms/record.hpp"

namespace zf::platforms {

// Where the launcher's entries are: the 32-bit view's key on 64-bit Windows,
// then the key itself.
inline constexpr std::string_view kUbisoftInstallsKeys[] = {"SOFTWARE\\WOW6432Node\\Ubisoft\\Launcher\\Installs",
                                                            "SOFTWARE\\Ubisoft\\Launcher\\Installs"};

// One entry: the subkey's name and its InstallDir value ("" when it has none).
struct UbisoftInstallEntry {
  std::string id;
  std::string install_dir;
};

// One "ubisoft|<id>" record per entry, in the entries' order (the first of an
// id wins), installed by Ubisoft Connect in InstallDir: its slashes made the
// system's separator and trailing ones dropped, titled with the folder's own
// name. An entry whose id is not all digits, that has no InstallDir or whose
// folder does not exist (the entry of an uninstalled game can stay behind)
// gives none. Looks only at whether each folder exists.
std::vector<PlatformGame> ubisoft_installs_from_entries(std::span<const UbisoftInstallEntry> entries);

// The installs listed under the first of `keys` that exists
// (kUbisoftInstallsKeys by default) in HKLM, with a note of their count. No
// key (the launcher is not installed): an empty batch without note.
SourceBatch read_ubisoft_installs();
SourceBatch read_ubisoft_installs_at(std::span<const std::string_view> keys);

}  // namespace zf::platforms
