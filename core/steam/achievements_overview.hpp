#pragma once
// Achievement progress of every game that has a definition file in the Steam
// client's stats cache, each read by the same rules as a single game's report.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/steam/achievements.hpp"
#include "core/util/json.hpp"

namespace zf::steam {

struct AchievementSummary {
  std::uint32_t appid = 0;
  std::uint32_t total = 0;
  std::uint32_t unlocked = 0;
  std::uint32_t locked = 0;
  std::uint32_t unknown = 0;  // no progress, or no recorded state for the achievement
  std::optional<std::uint64_t> last_unlock_at;  // the latest unlock time, Unix seconds
  bool operator==(const AchievementSummary&) const = default;
};

struct AchievementOverview {
  std::vector<AchievementSummary> apps;  // by appid
  std::uint32_t unreadable = 0;          // definition files that could not be read
};

// The counts of one game's report.
AchievementSummary summarize(const AchievementReport& report);

// The appid a stats-cache file name "UserGameStatsSchema_<appid>.bin" names,
// written exactly as the single-game read writes it (no leading zeros, not 0).
std::optional<std::uint32_t> schema_file_appid(std::string_view file_name);

// Every game with a definition file in the stats folder of `steam_root`. A
// definition file that is empty, over the size limit or of an unreadable
// structure counts as unreadable and leaves its game out. A missing stats
// folder gives no games. With `account`, that account's progress is read.
AchievementOverview read_achievement_overview(const std::filesystem::path& steam_root,
                                              std::optional<std::uint32_t> account = std::nullopt);

// {"apps": [{"appid", "total", "unlocked", "locked", "unknown", "lastUnlockAt"}...], "unreadable": n}
std::string achievement_overview_json_text(const AchievementOverview& overview);

// "[Zenfold] achievement_overview: <apps> 款，跳过 <unreadable>"
std::string achievement_overview_log_line(const AchievementOverview& overview);

}  // namespace zf::steam
