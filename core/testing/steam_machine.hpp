#pragma once
// A deterministic generator of large Steam installations for benchmarks and
// demo data: an app-information cache of realistic record sizes, library
// folders with manifests, a login-users file, a local configuration with play
// time among unrelated sections, a cloud-storage file with collections, and
// the account's licences with the package cache.
// The same shape and seed always give the same bytes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zf::testing {

struct MachineShape {
  std::uint32_t apps = 1000;            // records in appcache/appinfo.vdf
  std::uint32_t library_folders = 3;    // the Steam folder is the first
  std::uint32_t installed = 100;        // manifests, spread over the folders
  std::uint32_t played = 200;           // play-time records (some installed, most not)
  std::uint32_t collections = 10;       // user collections in the cloud-storage file
  std::uint32_t achievement_games = 0;  // games with achievement caches (played ones first)
  std::uint32_t licences = 0;           // the account's licences (licensecache, packageinfo.vdf)
  std::uint32_t licensed_apps = 0;      // apps the licences grant, the first generated ones
  std::uint32_t account = 87654321;     // the 32-bit account id
  std::uint64_t seed = 1;
};

struct MachinePaths {
  std::filesystem::path root;                    // the Steam root
  std::vector<std::filesystem::path> libraries;  // every library folder, the root first
};

// The appid of the n-th generated app (n from 0).
std::uint32_t machine_appid(std::uint32_t n);

// Writes a whole Steam installation below `folder` ("Steam" and "Library1"…).
MachinePaths generate_steam_machine(const std::filesystem::path& folder, const MachineShape& shape);

// The account's licence cache and the package cache: `shape.licences`
// licences over `shape.licensed_apps` apps, a few expired, a few another
// account's, a few naming packages the cache lacks.
void write_licence_files(const std::filesystem::path& steam_root, const MachineShape& shape);

// The appinfo.vdf bytes of `shape.apps` apps; about one app in eight has a
// Simplified-Chinese name in "common"/"name_localized".
std::string generate_app_info(const MachineShape& shape);

// A localconfig.vdf text with `records` play-time records among unrelated
// sections, padded with further unrelated sections to at least `min_bytes`.
std::string generate_local_config(std::uint32_t records, std::uint64_t min_bytes, std::uint64_t seed = 1);

// The client's achievement caches for the n-th game with achievements: its
// definition file ("UserGameStatsSchema_<appid>.bin", 5 to 300 achievements
// in groups of 32, names and descriptions in two languages) and the account's
// progress file, which some games lack and which leaves some groups out.
struct AchievementCacheFiles {
  std::uint32_t appid = 0;
  std::string schema;
  std::string progress;  // empty: the account has no progress file for the game
};
AchievementCacheFiles generate_achievement_caches(std::uint32_t n, std::uint64_t seed = 1);

// A cloud-storage-namespace-1.json text with `count` collections (and some
// entries that are not collections).
std::string generate_cloud_storage(std::uint32_t count, std::uint64_t seed = 1);

}  // namespace zf::testing
