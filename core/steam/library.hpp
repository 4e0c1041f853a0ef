#pragma once
// The Steam library as the client's files on disk describe it: the join of
// installed apps (app_manifest), play time of the account that logged in
// (account) and names and types from the app-information cache (appinfo).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/steam/account.hpp"
#include "core/steam/app_manifest.hpp"
#include "core/steam/appinfo.hpp"
#include "core/steam/licence_cache.hpp"
#include "core/steam/owned_apps.hpp"
#include "core/steam/root.hpp"
#include "core/steam/shortcuts.hpp"
#include "core/util/json.hpp"
#include "core/util/utc_time.hpp"

namespace zf::steam {

// Simplified-Chinese support of an app that lists its languages.
struct ChineseSupport {
  bool interface = false;
  bool audio = false;
  bool subtitles = false;
  bool operator==(const ChineseSupport&) const = default;
};

// One app of the library. Absent values are written as JSON null.
struct SteamGame {
  std::uint32_t appid = 0;
  std::optional<std::string> name;
  std::optional<std::string> name_zh;
  std::optional<std::uint64_t> playtime_minutes;
  std::optional<std::string> last_played_at;
  std::optional<bool> installed;
  std::optional<std::string> cover_url;
  std::optional<bool> steam_owned;
  std::optional<std::string> app_type;
  std::optional<std::string> install_dir;
  std::optional<std::uint64_t> size_on_disk;
  // Null for apps without a manifest (known only from their play time).
  std::optional<InstallState> install_state;
  // True when only licences of other accounts (family members) cover the
  // app, false when one of the account's own does; none without the
  // account's licence cache, or when no licence covers the app.
  std::optional<bool> family_shared;
  // From the app-information cache; empty when the app has none.
  // Genre and feature ids, written as their names (app_facts_names.hpp).
  std::vector<std::uint16_t> genres;
  std::vector<std::uint16_t> features;
  std::vector<std::string> developers;
  std::vector<std::string> publishers;
  std::optional<std::string> release_date;    // "YYYY-MM-DD" (UTC)
  std::optional<std::uint32_t> review_percent;  // 0 to 100
  std::optional<std::string_view> deck_status;  // "verified", "playable", "unsupported"
  std::optional<ChineseSupport> chinese_support;  // none when the app lists no languages
  // The "steamapps" folder whose manifest lists the installed game; not part
  // of the JSON.
  std::optional<std::filesystem::path> steamapps_folder;
  bool operator==(const SteamGame&) const = default;
};

// What the library was made of, beyond the folder lists.
struct LibrarySources {
  std::optional<std::uint64_t> account;  // SteamID64 of the account shown
  LicenceState licences = LicenceState::Missing;
  std::size_t owned_games = 0;       // games listed through the licences
  std::size_t packages_missing = 0;  // counted licences the package cache lacks
  std::size_t apps_unknown = 0;      // apps of counted licences appinfo does not know
  bool operator==(const LibrarySources&) const = default;
};

struct LibraryScan {
  std::vector<SteamGame> games;  // sorted by appid
  std::string sources;           // the library-folder lists read, joined with " + "
  LibrarySources owned;
  std::vector<std::string> notes;  // files read only in part, in Chinese
};

// The library as its files give it, before any SteamGame is built: the
// files' contents and the order of the games. The JSON of its games is
// written straight from it (write_games_json) without a record per game.
// Holds pointers into its own lists: it can be moved, not copied.
struct LibraryRead {
  // One Steam app of the library, with its manifest and play-time record
  // where it has them (pointers into `installed` and `playtimes`).
  struct App {
    std::uint32_t appid = 0;
    const InstalledApp* manifest = nullptr;
    const LocalPlaytime* playtime = nullptr;
    // With the licences read: whether a licence of the account's own covers
    // the app (false: only other accounts' do); none when no counted licence
    // covers it.
    std::optional<bool> own_licence;
  };

  LibraryRead() = default;
  LibraryRead(LibraryRead&&) = default;
  LibraryRead& operator=(LibraryRead&&) = default;

  std::string sources;  // as LibraryScan's
  LibrarySources owned;
  std::vector<std::string> notes;
  SharedAppInfoMap app_info;  // never null once read
  std::vector<InstalledApp> installed;
  std::vector<LocalPlaytime> playtimes;
  OwnedApps owned_apps;
  ShortcutsFile shortcuts;
  std::vector<App> apps;                   // sorted by appid
  std::vector<const Shortcut*> shown_shortcuts;  // after the apps, by id

  std::size_t game_count() const { return apps.size() + shown_shortcuts.size(); }
};

// Reads what scan_library joins; scan_library's games are the games of this,
// in this order.
LibraryRead read_library(const std::filesystem::path& steam_root, std::optional<std::uint32_t> account = std::nullopt);
LibraryRead read_library(const SteamRoot& root, std::optional<std::uint32_t> account = std::nullopt);

// Scans the library under a Steam root for `account` (a 32-bit account id;
// none: the login account pick_login_account chooses). Never fails: a missing
// or unreadable file only removes what it would have contributed.
//
// The account's non-Steam shortcuts (shortcuts.vdf) that are not hidden
// follow the Steam apps, by their ids: `app_type` "shortcut", installed,
// `steam_owned` none.
//
// With the account's licence cache read, every game (by appinfo's type,
// compared without case) of a counted licence is listed, installed or not,
// and `steam_owned` says whether a counted licence covers the app; without
// it, `steam_owned` is true for installed apps and none for others.
LibraryScan scan_library(const std::filesystem::path& steam_root, std::optional<std::uint32_t> account = std::nullopt);
LibraryScan scan_library(const SteamRoot& root, std::optional<std::uint32_t> account = std::nullopt);

// The licence side of scan_library alone, without reading the library: the
// account, whether its licences were read, and the counts.
LibrarySources read_library_sources(const std::filesystem::path& steam_root,
                                    std::optional<std::uint32_t> account = std::nullopt);

// The members appid, name, nameZh, playtimeMinutes, lastPlayedAt, installed,
// coverUrl, steamOwned, appType, installDir, sizeOnDisk, installState,
// familyShared, genres, features, developers, publishers, releaseDate,
// reviewPercent, deckStatus, chineseSupport ({"interface", "audio",
// "subtitles"}), in this order.
Json to_json(const SteamGame& game);

// The JSON array of `games`, written directly as text (the same text as
// serialising to_json of each game, without building the tree).
std::string games_json_text(std::span<const SteamGame> games);

// The same text for the games of `read` (games_json_text of scan_library's
// games), handed to `write` in pieces of about kGamesJsonPieceBytes, in order,
// so that the whole text never has to be held at once.
inline constexpr std::size_t kGamesJsonPieceBytes = 256 * 1024;
void write_games_json(const LibraryRead& read, const std::function<void(std::string_view piece)>& write);

// About how long the text of `games` games is (for a buffer that collects it).
inline std::size_t games_json_size_hint(std::size_t games) { return games * 640 + 2; }

}  // namespace zf::steam
