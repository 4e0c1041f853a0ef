#pragma once
// The Steam library as the client's files on disk describe it: installed apps
// from the library folders' manifests, play time of the account that logged
// in, and names and types from the app-information cache.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/steam/root.hpp"
#include "core/util/json.hpp"

namespace zf::steam {

// What the manifest's "StateFlags" say of an app that has one.
enum class InstallState { Installed, UpdateRequired, Downloading, Paused, Queued };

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

// The account whose play time is shown: from "config/loginusers.vdf", the
// auto-login entry with the latest time stamp, else the entry with the latest
// time stamp. The account id is the low 32 bits of the 64-bit Steam id.
std::optional<std::uint32_t> pick_login_account(const std::filesystem::path& steam_root);

// The state of a manifest's "StateFlags": installed when the fully-installed
// bit (4) is set, needing an update when bit 2 is set beside it; otherwise
// paused, downloading or queued by the update bits. A manifest without the
// flags counts as installed. `installed` of SteamGame is true exactly for the
// first two.
InstallState install_state_of(std::optional<std::uint64_t> state_flags);

// "installed", "updateRequired", "downloading", "paused", "queued".
std::string_view install_state_name(InstallState state);

// "2023-11-14T22:13:20Z" for 1700000000; none for 0.
std::optional<std::string> format_utc_timestamp(std::uint64_t seconds);

// The twelve members appid, name, nameZh, playtimeMinutes, lastPlayedAt,
// installed, coverUrl, steamOwned, appType, installDir, sizeOnDisk,
// installState, in this order.
Json to_json(const SteamGame& game);

// The JSON array of `games`, written directly as text (the same text as
// serialising to_json of each game, without building the tree).
std::string games_json_text(std::span<const SteamGame> games);

}  // namespace zf::steam
