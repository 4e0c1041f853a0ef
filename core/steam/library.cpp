#include "core/steam/library.hpp"

#include <algorithm>
#include <future>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "core/steam/appinfo.hpp"
#include "core/steam/library_folders.hpp"
#include "core/steam/library_game_view.hpp"
#include "core/steam/owned_apps.hpp"
#include "core/steam/shortcuts.hpp"
#include "core/util/path_text.hpp"
#include "core/util/utf8.hpp"

namespace zf::steam {

namespace {

bool is_game_type(std::optional<std::string_view> type) { return type && ascii_iequals(*type, "game"); }

// How many apps ahead a loop over many apps has the map fetch its index:
// the look-ups are what such a loop waits for.
constexpr std::size_t kPrefetchAhead = 8;

// Counts the owned apps (pairs of appid and whether a licence of the
// account's own covers it, in any order) into `sources` and gives the games
// among them, in the same order.
template <class Licensed>
std::vector<std::uint32_t> owned_games(const Licensed& licensed, const AppInfoMap& app_info, LibrarySources& sources) {
  std::vector<std::uint32_t> games;
  auto ahead = licensed.begin();
  for (std::size_t i = 0; i < kPrefetchAhead && ahead != licensed.end(); ++i) ++ahead;
  for (const auto& [appid, own] : licensed) {
    if (ahead != licensed.end()) app_info.prefetch((ahead++)->first);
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

}  // namespace

LibrarySources read_library_sources(const std::filesystem::path& steam_root, std::optional<std::uint32_t> account) {
  LibrarySources sources;
  if (!account) account = pick_login_account(steam_root);
  if (!account) return sources;
  sources.account = kIndividualAccountBase + *account;
  const OwnedApps owned = read_owned_apps(steam_root, *account);
  sources.licences = owned.licences;
  sources.packages_missing = owned.packages_missing;
  if (owned.licences == LicenceState::Read) owned_games(owned.apps, *load_app_info(steam_root), sources);
  return sources;
}

LibraryRead read_library(const SteamRoot& root, std::optional<std::uint32_t> account) {
  return read_library(path_from_utf8(root.path), account);
}

LibraryRead read_library(const std::filesystem::path& steam_root, std::optional<std::uint32_t> account) {
  LibraryRead read;
  // appinfo.vdf is by far the largest file read; it is read on a thread of
  // its own while the manifests, play times and licences are read. Without a
  // thread it is read after them.
  std::future<SharedAppInfoMap> app_info_read;
  try {
    app_info_read = std::async(std::launch::async, [&steam_root] { return load_app_info(steam_root); });
  } catch (const std::system_error&) {
  }
  LibraryFolders folders = read_library_folders(steam_root);
  read.sources = std::move(folders.sources);
  // The manifests are read on a few threads while this one reads the play
  // times and the licences.
  read.installed = read_installed_apps(folders.folders, [&] {
    if (!account) account = pick_login_account(steam_root);
    if (!account) return;
    read.playtimes = read_playtimes(steam_root, *account);
    read.owned_apps = read_owned_apps(steam_root, *account);
    read.shortcuts = read_shortcuts(steam_root, *account);
  });
  if (read.shortcuts.note) read.notes.push_back(*read.shortcuts.note);
  if (account) read.owned.account = kIndividualAccountBase + *account;
  read.owned.licences = read.owned_apps.licences;
  read.owned.packages_missing = read.owned_apps.packages_missing;
  std::unordered_set<std::uint32_t> installed_ids;
  installed_ids.reserve(read.installed.size());
  for (const auto& app : read.installed) installed_ids.insert(app.appid);
  std::unordered_map<std::uint32_t, const LocalPlaytime*> playtime_of;
  playtime_of.reserve(read.playtimes.size());
  for (const auto& record : read.playtimes) playtime_of[record.appid] = &record;

  // Every appid occurs once: installed apps, played ones not installed, then
  // owned games neither installed nor played, in the order of their ids.
  // What needs no appinfo is put in order while it is still being read.
  auto& apps = read.apps;
  apps.reserve(read.installed.size() + read.playtimes.size() + read.owned_apps.apps.size());
  for (const auto& app : read.installed) {
    const auto playtime = playtime_of.find(app.appid);
    apps.push_back(LibraryRead::App{app.appid, &app, playtime == playtime_of.end() ? nullptr : playtime->second});
  }
  for (const auto& record : read.playtimes) {
    if (!installed_ids.contains(record.appid)) apps.push_back(LibraryRead::App{record.appid, nullptr, &record});
  }
  const auto by_appid = [](const LibraryRead::App& a, const LibraryRead::App& b) { return a.appid < b.appid; };
  std::sort(apps.begin(), apps.end(), by_appid);
  const auto local_end = static_cast<std::ptrdiff_t>(apps.size());
  std::vector<std::pair<std::uint32_t, bool>> licensed(read.owned_apps.apps.begin(), read.owned_apps.apps.end());
  std::sort(licensed.begin(), licensed.end());
  // The shortcuts that are not hidden follow the apps (their ids have the
  // high bit set, above every app's), one per id.
  std::unordered_set<std::uint32_t> seen;
  for (const auto& shortcut : read.shortcuts.shortcuts) {
    if (!shortcut.hidden && seen.insert(shortcut.appid).second) read.shown_shortcuts.push_back(&shortcut);
  }
  std::sort(read.shown_shortcuts.begin(), read.shown_shortcuts.end(),
            [](const Shortcut* a, const Shortcut* b) { return a->appid < b->appid; });

  read.app_info = app_info_read.valid() ? app_info_read.get() : load_app_info(steam_root);
  for (const std::uint32_t appid : owned_games(licensed, *read.app_info, read.owned)) {
    if (!installed_ids.contains(appid) && !playtime_of.contains(appid)) apps.push_back(LibraryRead::App{appid});
  }
  // The owned games came in the order of their ids too.
  std::inplace_merge(apps.begin(), apps.begin() + local_end, apps.end(), by_appid);
  if (read.owned.licences == LicenceState::Read) {
    // The licences in the same order, walked beside the apps.
    auto licence = licensed.begin();
    for (auto& app : apps) {
      while (licence != licensed.end() && licence->first < app.appid) ++licence;
      if (licence != licensed.end() && licence->first == app.appid) app.own_licence = licence->second;
    }
  }
  return read;
}

LibraryScan scan_library(const SteamRoot& root, std::optional<std::uint32_t> account) {
  return scan_library(path_from_utf8(root.path), account);
}

LibraryScan scan_library(const std::filesystem::path& steam_root, std::optional<std::uint32_t> account) {
  const LibraryRead read = read_library(steam_root, account);
  LibraryScan scan;
  scan.sources = read.sources;
  scan.owned = read.owned;
  scan.notes = read.notes;
  scan.games.reserve(read.game_count());
  library_detail::GameScratch scratch;
  using library_detail::game_of;
  for (const auto& app : read.apps) scan.games.push_back(game_of(library_detail::view_of_app(read, app, scratch)));
  for (const Shortcut* shortcut : read.shown_shortcuts) {
    scan.games.push_back(game_of(library_detail::view_of_shortcut(*shortcut, scratch)));
  }
  return scan;
}

}  // namespace zf::steam
