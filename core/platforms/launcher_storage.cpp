#include "core/platforms/launcher_storage.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "core/util/drive_space.hpp"
#include "core/util/path_text.hpp"

namespace zf::platforms {
namespace {

namespace fs = std::filesystem;

// The folder holding `install_dir`, or none when the recorded folder is not
// an absolute path or is a drive's root itself.
std::optional<fs::path> holding_folder(const fs::path& install_dir) {
  if (!install_dir.is_absolute()) return std::nullopt;
  fs::path folder = install_dir.lexically_normal();
  // "/games/x/" names "/games/x": its last, empty part is dropped first.
  if (!folder.has_filename()) folder = folder.parent_path();
  if (folder.relative_path().empty()) return std::nullopt;
  fs::path parent = folder.parent_path();
  if (parent.empty()) return std::nullopt;
  return parent;
}

}  // namespace

std::vector<LauncherFolder> group_launcher_folders(const std::vector<PlatformGame>& games) {
  // Keyed by launcher and the folder's own form, which orders them as the
  // result must be.
  std::map<std::pair<int, fs::path::string_type>, LauncherFolder> folders;
  // A launcher lists a game once; a repeated record (the same game read
  // twice) would count its size twice, so the first one counts.
  std::set<std::pair<int, std::string>> seen;
  for (const PlatformGame& game : games) {
    if (!game.install || !game.install_dir) continue;
    const auto parent = holding_folder(*game.install_dir);
    if (!parent) continue;
    const Launcher launcher = game.install->launcher;
    if (!seen.emplace(static_cast<int>(launcher), game.media_key).second) continue;
    auto [slot, fresh] = folders.try_emplace({static_cast<int>(launcher), parent->native()});
    LauncherFolder& folder = slot->second;
    if (fresh) {
      folder.launcher = launcher;
      folder.path = *parent;
    }
    folder.games.push_back(game.media_key);
    if (game.size_on_disk) {
      folder.games_bytes += *game.size_on_disk;
    } else {
      ++folder.games_without_size;
    }
  }
  std::vector<LauncherFolder> out;
  out.reserve(folders.size());
  for (auto& [key, folder] : folders) {
    std::sort(folder.games.begin(), folder.games.end());
    out.push_back(std::move(folder));
  }
  return out;
}

LauncherStorage read_launcher_storage(const std::vector<PlatformGame>& games) {
  LauncherStorage storage;
  storage.folders = group_launcher_folders(games);
  for (LauncherFolder& folder : storage.folders) {
    auto space = measure_drive(folder.path, path_to_utf8(folder.path));
    if (!space) {
      storage.notes.push_back(std::move(space.error()));
      continue;
    }
    folder.total_bytes = space->total_bytes;
    folder.free_bytes = space->free_bytes;
  }
  return storage;
}

}  // namespace zf::platforms
