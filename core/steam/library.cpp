#include "core/steam/library.hpp"

#include <algorithm>
#include <future>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "core/steam/app_facts_names.hpp"
#include "core/steam/appinfo.hpp"
#include "core/steam/library_folders.hpp"
#include "core/steam/owned_apps.hpp"
#include "core/steam/shortcuts.hpp"
#include "core/util/path_text.hpp"
#include "core/util/utf8.hpp"

namespace zf::steam {

namespace {

bool is_game_type(std::optional<std::string_view> type) { return type && ascii_iequals(*type, "game"); }

// The facts of the app-information cache, as SteamGame shows them.
void add_facts(SteamGame& game, const AppInfoView& info) {
  game.genres.assign(info.genres.begin(), info.genres.end());
  game.features.assign(info.features.begin(), info.features.end());
  for_each_joined(info.developers, [&](std::string_view name) { game.developers.emplace_back(name); });
  for_each_joined(info.publishers, [&](std::string_view name) { game.publishers.emplace_back(name); });
  const std::uint32_t released = info.steam_release_date != 0 ? info.steam_release_date : info.original_release_date;
  game.release_date = format_utc_date(released);
  if (info.review_percent) game.review_percent = *info.review_percent;
  game.deck_status = deck_status_name(info.deck);
  if ((info.chinese & kLanguagesListed) != 0) {
    game.chinese_support = ChineseSupport{(info.chinese & kChineseInterface) != 0, (info.chinese & kChineseAudio) != 0,
                                          (info.chinese & kChineseSubtitles) != 0};
  }
}

// Counts the owned apps into `sources` and gives the games among them.
std::vector<std::uint32_t> owned_games(const OwnedApps& owned, const AppInfoMap& app_info, LibrarySources& sources) {
  std::vector<std::uint32_t> games;
  for (const auto& [appid, own] : owned.apps) {
    const std::optional<AppInfoView> info = app_info.find(appid);
    if (!info) {
      ++sources.apps_unknown;
    } else if (is_game_type(info->app_type)) {
      games.push_back(appid);
    }
  }
  sources.owned_games = games.size();
  return games;
}

// The shortcuts that are not hidden, after the apps (their ids have the high
// bit set, above every app's), one game per id.
void add_shortcuts(const ShortcutsFile& file, std::vector<SteamGame>& games) {
  const std::size_t first = games.size();
  std::unordered_set<std::uint32_t> seen;
  for (const auto& shortcut : file.shortcuts) {
    if (shortcut.hidden || !seen.insert(shortcut.appid).second) continue;
    SteamGame& game = games.emplace_back();
    game.appid = shortcut.appid;
    if (!shortcut.name.empty()) game.name = shortcut.name;
    game.app_type = "shortcut";
    game.installed = true;
    game.last_played_at = format_utc_timestamp(shortcut.last_played);
  }
  std::sort(games.begin() + static_cast<std::ptrdiff_t>(first), games.end(),
            [](const SteamGame& a, const SteamGame& b) { return a.appid < b.appid; });
}

}  // namespace

LibrarySources read_library_sources(const std::filesystem::path& steam_root, std::optional<std::uint32_t> account) {
  LibrarySources sources;
  if (!account) account = pick_login_account(steam_root);
  if (!account) return sources;
  sources.account = kIndividualAccountBase + *account;
  const OwnedApps owned = read_owned_apps(steam_root, *account);
  sources.licences = owned.licences;
  sources.packages_missing = owned.packages_missing;
  if (owned.licences == LicenceState::Read) owned_games(owned, *load_app_info(steam_root), sources);
  return sources;
}

LibraryScan scan_library(const SteamRoot& root, std::optional<std::uint32_t> account) {
  return scan_library(path_from_utf8(root.path), account);
}

LibraryScan scan_library(const std::filesystem::path& steam_root, std::optional<std::uint32_t> account) {
  LibraryScan scan;
  // appinfo.vdf is by far the largest file read; it is read on a thread of
  // its own while the manifests, play times and licences are read. Without a
  // thread it is read after them.
  std::future<SharedAppInfoMap> app_info_read;
  try {
    app_info_read = std::async(std::launch::async, [&steam_root] { return load_app_info(steam_root); });
  } catch (const std::system_error&) {
  }
  LibraryFolders folders = read_library_folders(steam_root);
  scan.sources = std::move(folders.sources);
  // The manifests are read on a few threads while this one reads the play
  // times and the licences.
  std::vector<LocalPlaytime> playtimes;
  OwnedApps owned;
  ShortcutsFile shortcuts;
  std::vector<InstalledApp> installed = read_installed_apps(folders.folders, [&] {
    if (!account) account = pick_login_account(steam_root);
    if (!account) return;
    playtimes = read_playtimes(steam_root, *account);
    owned = read_owned_apps(steam_root, *account);
    shortcuts = read_shortcuts(steam_root, *account);
  });
  if (shortcuts.note) scan.notes.push_back(*shortcuts.note);
  if (account) scan.owned.account = kIndividualAccountBase + *account;
  scan.owned.licences = owned.licences;
  scan.owned.packages_missing = owned.packages_missing;
  const bool licences_read = owned.licences == LicenceState::Read;
  std::unordered_set<std::uint32_t> installed_ids;
  installed_ids.reserve(installed.size());
  for (const auto& app : installed) installed_ids.insert(app.appid);

  const SharedAppInfoMap app_info = app_info_read.valid() ? app_info_read.get() : load_app_info(steam_root);
  const auto text_of = [](const std::optional<std::string_view>& text) {
    return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
  };
  std::unordered_map<std::uint32_t, const LocalPlaytime*> playtime_of;
  playtime_of.reserve(playtimes.size());
  for (const auto& record : playtimes) playtime_of[record.appid] = &record;

  // Every appid occurs once: installed apps, played ones not installed, then
  // owned games neither installed nor played. Their order is settled on
  // small keys before any game is built.
  struct Entry {
    std::uint32_t appid;
    InstalledApp* app;
    const LocalPlaytime* playtime;
  };
  std::vector<Entry> order;
  order.reserve(installed.size() + playtimes.size() + owned.apps.size());
  for (auto& app : installed) {
    const auto playtime = playtime_of.find(app.appid);
    order.push_back(Entry{app.appid, &app, playtime == playtime_of.end() ? nullptr : playtime->second});
  }
  for (const auto& record : playtimes) {
    if (!installed_ids.contains(record.appid)) order.push_back(Entry{record.appid, nullptr, &record});
  }
  for (const std::uint32_t appid : owned_games(owned, *app_info, scan.owned)) {
    if (!installed_ids.contains(appid) && !playtime_of.contains(appid)) order.push_back(Entry{appid, nullptr, nullptr});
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
      add_facts(game, *info);
    }
    if (licences_read) {
      const auto licence = owned.apps.find(entry.appid);
      game.steam_owned = licence != owned.apps.end();
      if (licence != owned.apps.end()) game.family_shared = !licence->second;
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
      if (!licences_read) game.steam_owned = true;
      game.install_dir = std::move(app.install_dir);
      game.size_on_disk = app.size_on_disk;
      game.install_state = app.state;
      game.steamapps_folder = std::move(app.steamapps);
    } else if (entry.playtime) {
      if (info) game.name = text_of(info->name);
      game.playtime_minutes = entry.playtime->playtime_minutes;
      game.last_played_at = format_utc_timestamp(entry.playtime->last_played);
    } else {
      // Owned, neither installed nor played here.
      game.name = text_of(info->name);
      game.installed = false;
    }
  }
  add_shortcuts(shortcuts, games);
  return scan;
}

}  // namespace zf::steam
