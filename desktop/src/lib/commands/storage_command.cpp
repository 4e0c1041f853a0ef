#include <fmt/format.h>

#include "core/platforms/collect.hpp"
#include "core/platforms/launcher_storage.hpp"
#include "core/steam/storage.hpp"
#include "core/util/path_text.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {
namespace {

Json number_or_null(const std::optional<std::uint64_t>& number) { return number ? Json(*number) : Json(nullptr); }

Json steam_folders_json(const steam::StorageReport& report) {
  Json folders = Json::array();
  for (const auto& folder : report.folders) {
    Json out = Json::object();
    out["path"] = folder.path;
    out["totalBytes"] = number_or_null(folder.total_bytes);
    out["freeBytes"] = number_or_null(folder.free_bytes);
    out["games"] = folder.games;
    out["gamesBytes"] = folder.games_bytes;
    folders.push_back(std::move(out));
  }
  return folders;
}

Json launcher_folders_json(const platforms::LauncherStorage& storage) {
  Json folders = Json::array();
  for (const auto& folder : storage.folders) {
    Json out = Json::object();
    out["launcher"] = platforms::launcher_key(folder.launcher);
    out["path"] = path_to_utf8(folder.path);
    out["totalBytes"] = number_or_null(folder.total_bytes);
    out["freeBytes"] = number_or_null(folder.free_bytes);
    out["games"] = folder.games;
    out["gamesBytes"] = folder.games_bytes;
    out["gamesWithoutSize"] = folder.games_without_size;
    folders.push_back(std::move(out));
  }
  return folders;
}

}  // namespace

CommandOutcome run_storage(const NoArgs&, const DispatchEnvironment&) {
  // Without Steam the launchers' folders are still shown; the Steam part is
  // then empty and the log line says why.
  steam::StorageReport steam_report;
  const auto root = configured_steam_root();
  if (root) steam_report = steam::read_storage(path_from_utf8(root->path));
  // Only the launchers' own files on this computer: no network source is
  // asked, so this answers as fast as the local readers.
  const platforms::LauncherStorage launchers = platforms::read_launcher_storage(platforms::read_local_launcher_games());

  Json answer = Json::object();
  answer["folders"] = steam_folders_json(steam_report);
  answer["launcherFolders"] = launcher_folders_json(launchers);
  std::vector<std::string> notes = std::move(steam_report.notes);
  notes.insert(notes.end(), launchers.notes.begin(), launchers.notes.end());
  answer["notes"] = std::move(notes);
  return success_of(answer, {fmt::format("[Zenfold] storage: {} 个库文件夹{}，{} 个启动器文件夹",
                                         steam_report.folders.size(), root ? "" : "（未找到 Steam）",
                                         launchers.folders.size())});
}

}  // namespace zf
