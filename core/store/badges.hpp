#pragma once
// Store metadata for one game: whether the Steam store lists trading cards
// and achievements for it, its achievement count and categories, and the two
// community pages. Store answers are cached for the life of the process.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/net/http_client.hpp"
#include "core/util/json.hpp"
#include "core/util/result.hpp"

namespace zf::store {

// The note of a report whose store read failed.
inline constexpr std::string_view kBadgeFailureNote =
    "商店元数据暂时取不到（离线或被限流）：卡牌/成就支持情况未知，可稍后重试或直接打开社区页。";

// What a successful store read gives: the categories (trimmed, blanks
// dropped, store order) and the achievement count if the store has one.
struct StoreEntry {
  std::vector<std::string> categories;
  std::optional<std::uint32_t> achievements_total;

  bool operator==(const StoreEntry&) const = default;
};

struct BadgeReport {
  std::uint32_t appid = 0;
  std::optional<bool> has_cards;
  std::optional<bool> has_achievements;
  std::optional<std::uint32_t> achievements_total;
  std::vector<std::string> categories;
  std::string cards_url;
  std::string achievements_url;
  std::optional<std::string> note;
};

// {appid, hasCards, hasAchievements, achievementsTotal, categories, cardsUrl,
// achievementsUrl, note}, in this order, nulls included.
Json to_json(const BadgeReport& report);

// Reads an app-details answer for `appid`. Pure. An error for a body that is
// blank or not JSON, or that lacks an object for the appid with `success`
// true and a `data` member; a `data` that is not an object is a success with
// nothing in it.
Expected<StoreEntry, std::string> parse_app_details(std::string_view body, std::uint32_t appid);

// The report for a successful read: the flags derived from the categories.
BadgeReport report_from_entry(std::uint32_t appid, const StoreEntry& entry);
// The report for a failed read: nulls, no categories and the failure note.
BadgeReport failed_report(std::uint32_t appid);

// appid → the last successful store read. The lock is held only for a lookup
// or an insertion, never across a request.
class BadgeCache {
 public:
  std::optional<StoreEntry> find(std::uint32_t appid) const;
  void store(std::uint32_t appid, StoreEntry entry);

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::uint32_t, StoreEntry> entries_;
};

// The process-wide cache: created empty on first use, only grows, lives until
// the process ends.
BadgeCache& badge_cache();

// The report for `appid` (not 0): from the cache, else from one store request
// through `client`; a failed read is not cached and gives failed_report.
BadgeReport game_badges(std::uint32_t appid, const net::HttpClient& client, BadgeCache& cache);

}  // namespace zf::store
