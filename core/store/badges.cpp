#include "core/store/badges.hpp"

#include <fmt/format.h>

#include "core/net/hosts.hpp"
#include "core/store/app_details.hpp"
#include "core/util/utf8.hpp"

namespace zf::store {
namespace {

// The Chinese name may appear anywhere in a category, but the English one must be the whole
// category, ignoring ASCII case. So "Steam 集换式卡牌" counts as cards, while "Steam Trading Cards
// Plus" does not.
bool has_category(const std::vector<std::string>& categories, std::string_view chinese, std::string_view english) {
  for (const auto& category : categories) {
    if (category.find(chinese) != std::string::npos || ascii_iequals(category, english)) return true;
  }
  return false;
}

// The test is for presence, not for the value held: an optional holding false is written as false,
// and only an empty one becomes null.
Json optional_json(const auto& value) { return value ? Json(*value) : Json(nullptr); }

// The links depend on the appid alone, so failed reports carry them too. The flags stay empty,
// meaning unknown, until a caller sets them.
BadgeReport report_base(std::uint32_t appid) {
  BadgeReport report;
  report.appid = appid;
  report.cards_url = fmt::format("https://{}/my/gamecards/{}", hosts::kSteamCommunity, appid);
  report.achievements_url = fmt::format("https://{}/stats/{}/achievements", hosts::kSteamCommunity, appid);
  return report;
}

}  // namespace

Json to_json(const BadgeReport& report) {
  Json json = Json::object();
  json["appid"] = report.appid;
  json["hasCards"] = optional_json(report.has_cards);
  json["hasAchievements"] = optional_json(report.has_achievements);
  json["achievementsTotal"] = optional_json(report.achievements_total);
  json["categories"] = report.categories;
  json["cardsUrl"] = report.cards_url;
  json["achievementsUrl"] = report.achievements_url;
  json["note"] = optional_json(report.note);
  return json;
}

Expected<StoreEntry, std::string> parse_app_details(std::string_view body, std::uint32_t appid) {
  if (trim_unicode_space(body).empty()) return make_unexpected(std::string("商店返回空内容"));
  const Json answer = parse_json_within(body, kMaxOutsideJsonDepth);
  if (answer.is_discarded()) return make_unexpected(std::string("商店返回的不是 JSON"));
  if (!answer.is_object()) return make_unexpected(std::string("商店返回的不是对象"));
  const auto entry = answer.find(std::to_string(appid));
  if (entry == answer.end() || !entry->is_object()) return make_unexpected(fmt::format("商店没有 {} 的条目", appid));
  const auto success = entry->find("success");
  if (success == entry->end() || !success->is_boolean() || !success->get<bool>()) {
    return make_unexpected(fmt::format("商店对 {} 答复 success 不为 true", appid));
  }
  const auto data = entry->find("data");
  if (data == entry->end()) return make_unexpected(fmt::format("商店对 {} 的答复没有 data", appid));

  StoreEntry result;
  if (!data->is_object()) return result;
  if (const auto categories = data->find("categories"); categories != data->end() && categories->is_array()) {
    for (const auto& category : *categories) {
      if (!category.is_object()) continue;
      const auto description = category.find("description");
      if (description == category.end() || !description->is_string()) continue;
      const std::string_view trimmed = trim_unicode_space(description->get_ref<const std::string&>());
      if (!trimmed.empty()) result.categories.emplace_back(trimmed);
    }
  }
  if (const auto achievements = data->find("achievements");
      achievements != data->end() && achievements->is_object()) {
    const auto total = achievements->find("total");
    // Only integers count; a negative or fractional total gives no count.
    if (total != achievements->end() && total->is_number_unsigned()) {
      result.achievements_total = static_cast<std::uint32_t>(total->get<std::uint64_t>() & 0xFFFFFFFFu);
    } else if (total != achievements->end() && total->is_number_integer() && total->get<std::int64_t>() >= 0) {
      result.achievements_total = static_cast<std::uint32_t>(total->get<std::int64_t>() & 0xFFFFFFFF);
    }
  }
  return result;
}

// Both flags receive a value here: false means the store does not list the feature, whereas null
// means it was not known. The count plays no part in has_achievements, so a game with a total of 3
// but no matching category reports false.
BadgeReport report_from_entry(std::uint32_t appid, const StoreEntry& entry) {
  BadgeReport report = report_base(appid);
  report.has_cards = has_category(entry.categories, "集换式卡牌", "Steam Trading Cards");
  report.has_achievements = has_category(entry.categories, "成就", "Steam Achievements");
  report.achievements_total = entry.achievements_total;
  report.categories = entry.categories;
  return report;
}

BadgeReport failed_report(std::uint32_t appid) {
  BadgeReport report = report_base(appid);
  report.note = std::string(kBadgeFailureNote);
  return report;
}

// Returns a copy made under the lock, so the caller can use it while other threads insert.
std::optional<StoreEntry> BadgeCache::find(std::uint32_t appid) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(appid);
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

// A later answer for the same appid replaces the earlier one.
void BadgeCache::store(std::uint32_t appid, StoreEntry entry) {
  std::lock_guard lock(mutex_);
  entries_.insert_or_assign(appid, std::move(entry));
}

BadgeCache& badge_cache() {
  // Never destroyed: it lives exactly as long as the process.
  static BadgeCache* const cache = new BadgeCache();
  return *cache;
}

// No lock is held between the lookup and the insertion, so two threads that miss on the same appid
// may both ask the store; the later insertion wins. The detailed error texts are dropped here, and
// callers see only the general note.
BadgeReport game_badges(std::uint32_t appid, const net::HttpClient& client, BadgeCache& cache) {
  if (auto cached = cache.find(appid)) return report_from_entry(appid, *cached);
  const auto url = app_details_url(appid);
  if (!url) return failed_report(appid);
  const auto body = net::fetch_text(client, *url);
  if (!body) return failed_report(appid);
  auto entry = parse_app_details(*body, appid);
  if (!entry) return failed_report(appid);
  // The entry is copied into the cache because the report below still reads it.
  cache.store(appid, *entry);
  return report_from_entry(appid, *entry);
}

}  // namespace zf::store
