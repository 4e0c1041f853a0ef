#pragma once
// What the demo machine holds: the games of its Steam library, its
// collections, the achievement caches of three games, and the games of the
// other launchers and library-export files. Plain data; demo_machine.cpp
// turns it into the files the Steam client and the launchers write.
#include <cstdint>
#include <span>
#include <string_view>

namespace zf::demo {

// Every time stamp of the demo is counted back from this moment
// (2026-11-29 20:00 UTC), so the generated files never change.
inline constexpr std::uint64_t kDemoNow = 1795982400;

// The account that last logged in, and a second, older one on the same
// machine.
inline constexpr std::uint64_t kMainSteamId = 76561198123456789ULL;
inline constexpr std::uint64_t kOtherSteamId = 76561198052173940ULL;
inline constexpr std::uint64_t kIndividualAccountBase = 76561197960265728ULL;
inline constexpr std::uint32_t kMainAccount = static_cast<std::uint32_t>(kMainSteamId - kIndividualAccountBase);
inline constexpr std::uint32_t kOtherAccount = static_cast<std::uint32_t>(kOtherSteamId - kIndividualAccountBase);

enum class Folder { SteamRoot, SecondLibrary, NotInstalled };

struct DemoApp {
  std::uint32_t appid;
  std::string_view name;
  std::string_view name_zh;  // empty: the app has no Simplified-Chinese name
  std::string_view type;     // "Game", "Tool" or "DLC" as the app-information cache writes it
  Folder folder;
  std::string_view install_dir;
  std::uint32_t size_mb;            // size on disk of an installed app
  std::uint64_t playtime_minutes;   // 0 with last_played_days < 0: no play-time record
  int last_played_days;             // days before kDemoNow; < 0: never played
  std::uint32_t parent = 0;         // the game a DLC belongs to
};

// The library, plus apps that are only known to the app-information cache.
std::span<const DemoApp> demo_apps();
std::span<const DemoApp> demo_known_apps();

struct DemoCollection {
  std::string_view id;
  std::string_view name;
  std::span<const std::uint32_t> added;
  std::string_view filter_spec;  // JSON text; empty for a static collection
  int updated_days;              // days before kDemoNow
};
std::span<const DemoCollection> demo_collections();

// Unknown: the progress cache has no block for the achievement's group yet, so
// every achievement of such a group is Unknown.
enum class Unlock { Unlocked, Locked, Unknown };

struct DemoAchievement {
  std::uint32_t group;
  std::uint32_t bit;
  std::string_view api_name;
  std::string_view name_en;
  std::string_view name_zh;
  std::string_view desc_en;
  std::string_view desc_zh;
  bool hidden;
  Unlock state;
  int unlocked_days;  // days before kDemoNow when unlocked
};

struct DemoAchievementGame {
  std::uint32_t appid;
  std::span<const DemoAchievement> achievements;
};
std::span<const DemoAchievementGame> demo_achievement_games();

// A game installed through the Epic Games Launcher or known to Legendary.
struct DemoEpicGame {
  std::string_view app_name;
  std::string_view catalog_namespace;
  std::string_view catalog_item_id;
  std::string_view title;
  std::string_view install_folder;
  std::string_view installation_guid;  // empty: known to Legendary only
  bool in_legendary;
};
std::span<const DemoEpicGame> demo_epic_games();

}  // namespace zf::demo
