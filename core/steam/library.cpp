#include "core/steam/library.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/steam/appinfo.hpp"
#include "core/steam/library_folders.hpp"
#include "core/util/path_text.hpp"

namespace zf::steam {

LibraryScan scan_library(const SteamRoot& root) { return scan_library(path_from_utf8(root.path)); }

LibraryScan scan_library(const std::filesystem::path& steam_root) {
  LibraryScan scan;
  LibraryFolders folders = read_library_folders(steam_root);
  scan.sources = std::move(folders.sources);
  // The manifests are read on a few threads while this one reads the play
  // times.
  std::vector<LocalPlaytime> playtimes;
  std::vector<InstalledApp> installed = read_installed_apps(folders.folders, [&] {
    if (const auto account = pick_login_account(steam_root)) playtimes = read_playtimes(steam_root, *account);
  });
  std::unordered_set<std::uint32_t> installed_ids;
  installed_ids.reserve(installed.size());
  for (const auto& app : installed) installed_ids.insert(app.appid);

  const SharedAppInfoMap app_info = load_app_info(steam_root);
  const auto text_of = [](const std::optional<std::string_view>& text) {
    return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
  };
  std::unordered_map<std::uint32_t, const LocalPlaytime*> playtime_of;
  playtime_of.reserve(playtimes.size());
  for (const auto& record : playtimes) playtime_of[record.appid] = &record;

  // Every appid occurs once: installed apps, then played ones not installed.
  // Their order is settled on small keys before any game is built.
  struct Entry {
    std::uint32_t appid;
    InstalledApp* app;
    const LocalPlaytime* playtime;
  };
  std::vector<Entry> order;
  order.reserve(installed.size() + playtimes.size());
  for (auto& app : installed) {
    const auto playtime = playtime_of.find(app.appid);
    order.push_back(Entry{app.appid, &app, playtime == playtime_of.end() ? nullptr : playtime->second});
  }
  for (const auto& record : playtimes) {
    if (!installed_ids.contains(record.appid)) order.push_back(Entry{record.appid, nullptr, &record});
  }
  std::sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) { return a.appid < b.appid; });

  auto& games = scan.games;
  games.reserve(order.size());
  for (const auto& entry : order) {
    SteamGame& game = games.emplace_back();
    game.appid = entry.appid;
    const std::optional<AppInfoView> info = app_info->find(entry.appid);
    if (info) {
      game.name_zh = text_of(info->name_zh);
      game.app_type = text_of(info->app_type);
    }
    if (entry.app) {
      InstalledApp& app = *entry.app;
      game.name = app.name ? std::move(app.name) : (info ? text_of(info->name) : std::nullopt);
      if (entry.playtime) {
        game.playtime_minutes = entry.playtime->playtime_minutes;
        if (entry.playtime->last_played != 0) game.last_played_at = format_utc_timestamp(entry.playtime->last_played);
      }
      if (!game.last_played_at && app.last_played) game.last_played_at = format_utc_timestamp(*app.last_played);
      game.installed = app.state == InstallState::Installed || app.state == InstallState::UpdateRequired;
      game.steam_owned = true;
      game.install_dir = std::move(app.install_dir);
      game.size_on_disk = app.size_on_disk;
      game.install_state = app.state;
      game.steamapps_folder = std::move(app.steamapps);
    } else {
      if (info) game.name = text_of(info->name);
      game.playtime_minutes = entry.playtime->playtime_minutes;
      game.last_played_at = format_utc_timestamp(entry.playtime->last_played);
    }
  }
  return scan;
}

}  // namespace zf::steam
