#pragma once
// The Steam library as the client's files on disk describe it: the join of
// installed apps (app_manifest), play time of the account that logged in
// (account) and names and types from the app-information cache (appinfo).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/steam/account.hpp"
#include "core/steam/app_manifest.hpp"
#include "core/steam/root.hpp"
#include "core/util/json.hpp"
#include "core/util/utc_time.hpp"

namespace zf::steam {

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
  // The "steamapps" folder whose manifest lists the installed game; not part
  // of the JSON.
  std::optional<std::filesystem::path> steamapps_folder;
  bool operator==(const SteamGame&) const = default;
};

struct LibraryScan {
  std::vector<SteamGame> games;  // sorted by appid
  std::string sources;           // the library-folder lists read, joined with " + "
};

// Scans the library under a Steam root. Never fails: a missing or unreadable
// file only removes what it would have contributed.
LibraryScan scan_library(const std::filesystem::path& steam_root);
LibraryScan scan_library(const SteamRoot& root);

// The twelve members appid, name, nameZh, playtimeMinutes, lastPlayedAt,
// installed, coverUrl, steamOwned, appType, installDir, sizeOnDisk,
// installState, in this order.
Json to_json(const SteamGame& game);

// The JSON array of `games`, written directly as text (the same text as
// serialising to_json of each game, without building the tree).
std::string games_json_text(std::span<const SteamGame> games);

}  // namespace zf::steam
