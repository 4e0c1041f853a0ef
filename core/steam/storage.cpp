#include "core/steam/storage.hpp"

#include <algorithm>
#include <unordered_map>

#include "core/steam/app_manifest.hpp"
#include "core/steam/library_folders.hpp"
#include "core/util/drive_space.hpp"
#include "core/util/path_text.hpp"

namespace zf::steam {

StorageReport read_storage(const std::filesystem::path& steam_root) {
  const LibraryFolders folders = read_library_folders(steam_root);
  // A game counts in the folder whose manifest was read for it, as in the
  // library.
  const std::vector<InstalledApp> installed = read_installed_apps(folders.folders, nullptr);
  std::unordered_map<std::filesystem::path::string_type, std::vector<const InstalledApp*>> by_folder;
  for (const auto& app : installed) by_folder[app.steamapps.native()].push_back(&app);

  StorageReport report;
  for (const auto& folder : folders.folders) {
    StorageFolder& out = report.folders.emplace_back();
    out.path = folder.path;
    if (const auto games = by_folder.find(folder.steamapps.native()); games != by_folder.end()) {
      for (const InstalledApp* app : games->second) {
        out.games.push_back(app->appid);
        out.games_bytes += app->size_on_disk;
      }
      std::sort(out.games.begin(), out.games.end());
    }
    auto space = measure_drive(path_from_utf8(folder.path), folder.path);
    if (!space) {
      report.notes.push_back(std::move(space.error()));
      continue;
    }
    out.total_bytes = space->total_bytes;
    out.free_bytes = space->free_bytes;
  }
  return report;
}

}  // namespace zf::steam
