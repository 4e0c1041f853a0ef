#pragma once
// Achievements of one game from the Steam client's local caches: the
// definitions in "appcache/stats/UserGameStatsSchema_<appid>.bin" and one
// account's unlock state in "UserGameStats_<account>_<appid>.bin".
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/steam/binary_kv.hpp"
#include "core/util/command_error.hpp"
#include "core/util/json.hpp"
#include "core/util/result.hpp"

namespace zf::steam {

struct AchievementItem {
  std::string api_name;
  std::string name;
  std::string description;
  std::string locale;
  bool hidden = false;
  std::optional<std::string> icon_url;
  std::optional<std::string> icon_gray_url;
  std::uint32_t group = 0;
  std::uint32_t bit = 0;
  std::optional<bool> unlocked;
  std::optional<std::uint64_t> unlock_ts;
  bool operator==(const AchievementItem&) const = default;
};

struct AchievementReport {
  std::uint32_t appid = 0;
  bool available = false;
  std::uint32_t total = 0;
  std::optional<std::uint32_t> unlocked;
  bool progress_available = false;
  std::optional<std::uint32_t> account_id;
  std::vector<AchievementItem> items;  // by group, then bit
  std::optional<std::string> note;
};

// A non-empty run of ASCII digits that fits 32 bits: how the caches number
// groups, bits, accounts and apps.
std::optional<std::uint32_t> digits_u32(std::string_view text);

inline constexpr std::uint64_t kCacheFileLimit = 8388608;  // 8 MiB, inclusive

enum class CacheFileError { NotFound, TooLarge, Empty };

// The bytes of a cache file. Its size is checked from the metadata before
// reading: no metadata or a failed read is NotFound, more than 8 MiB is
// TooLarge, zero bytes is Empty.
Expected<std::string, CacheFileError> read_cache_file(const std::filesystem::path& path);

// The text of a section of language-keyed texts in the order "schinese",
// "tchinese", "english", then the first non-empty text in file order; with the
// language key it came from. ("", "") when there is none.
std::pair<std::string, std::string> pick_localized(const BinKvSection& texts);

// The community CDN address of an achievement icon; none for a blank name.
// Names without a picture extension get ".jpg".
std::optional<std::string> achievement_icon_url(std::uint32_t appid, std::string_view file_name);

// Achievement definitions found in a parsed schema, keyed and ordered by
// (group, bit); unlock state not filled in.
std::vector<AchievementItem> read_achievement_definitions(std::uint32_t appid, const BinKvSection& schema);

// Fills in the unlock state of `items` from a parsed progress file and returns
// how many are unlocked.
std::uint32_t apply_achievement_progress(std::vector<AchievementItem>& items, const BinKvSection& progress);

// Where the caches of a Steam root are and whose progress to read. Lists the
// numbered "userdata" folders once, so that reading many games does not list
// them again for each; the login account is looked up once, when needed.
class AchievementSources {
 public:
  // With `chosen`, that account's progress is read for every game.
  explicit AchievementSources(std::filesystem::path steam_root, std::optional<std::uint32_t> chosen = std::nullopt);

  std::filesystem::path schema_path(std::uint32_t appid) const;
  std::filesystem::path progress_path(std::uint32_t account, std::uint32_t appid) const;
  const std::filesystem::path& stats_folder() const { return stats_; }

  // The chosen account when there is one; else the account whose progress
  // file for `appid` was written last (the first in listing order on ties);
  // the login account when no numbered userdata folder has one; none when
  // there is no account at all.
  std::optional<std::uint32_t> progress_account(std::uint32_t appid) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path stats_;
  std::vector<std::uint32_t> accounts_;  // in listing order
  mutable std::optional<std::optional<std::uint32_t>> login_account_;
  std::optional<std::uint32_t> chosen_;
};

// The report for `appid` from `sources`; the same rules as below.
Expected<AchievementReport, CommandError> read_achievements(const AchievementSources& sources, std::uint32_t appid);

// The report for `appid` under a Steam root (the command body after root
// discovery). Fails for appid 0 ("invalid") and for a definition file whose
// structure cannot be read ("parse_failed"); everything else missing becomes
// the report's note.
Expected<AchievementReport, CommandError> read_achievements(const std::filesystem::path& steam_root,
                                                            std::uint32_t appid,
                                                            std::optional<std::uint32_t> account = std::nullopt);

Json to_json(const AchievementItem& item);
Json to_json(const AchievementReport& report);

// "[Zenfold] achievements(<appid>): <total> 条，解锁 Some(<n>)（进度缓存 true）"
std::string achievements_log_line(const AchievementReport& report);

}  // namespace zf::steam
