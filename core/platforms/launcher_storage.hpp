#pragma once
// Where the other launchers' games take room: for every launcher that
// installed games here, the folders holding their install folders, each with
// its drive's total and free bytes and the games' sizes as the launchers
// record them.
//
// A launcher folder is the folder that directly holds a game's install
// folder (Heroic's "Games/Heroic", an itch install location, "C:\\Program
// Files\\Epic Games"); the games of one launcher that share it share one
// entry. A launcher that installs into one or two roots thus gives one or two
// entries, and every entry is a folder that really holds its games.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/platforms/record.hpp"

namespace zf::platforms {

struct LauncherFolder {
  Launcher launcher = Launcher::EpicLauncher;  // the install's launcher
  std::filesystem::path path;                  // lexically normal, no trailing separator
  std::optional<std::uint64_t> total_bytes;    // of the drive holding it; none when it cannot be measured
  std::optional<std::uint64_t> free_bytes;     // available to this user
  std::vector<std::string> games;              // media keys, ascending, each once
  std::uint64_t games_bytes = 0;               // the recorded sizes, summed
  std::size_t games_without_size = 0;          // games whose launcher records no size

  bool operator==(const LauncherFolder&) const = default;
};

struct LauncherStorage {
  std::vector<LauncherFolder> folders;
  std::vector<std::string> notes;  // one per folder that could not be measured, in Chinese
};

// The launcher folders of `games`, not measured: only records a launcher
// here installed (`install`) whose recorded folder is an absolute path count;
// the others have no folder on this computer to show. Ordered by launcher
// (the Launcher enumeration's order), then by path.
std::vector<LauncherFolder> group_launcher_folders(const std::vector<PlatformGame>& games);

// The same folders with their drives measured. Never fails: a folder whose
// drive cannot be measured (gone, not reachable) keeps its games with none
// for its figures, and a note names it.
LauncherStorage read_launcher_storage(const std::vector<PlatformGame>& games);

}  // namespace zf::platforms
