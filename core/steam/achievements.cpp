#include "core/steam/achievements.hpp"

#include <algorithm>
#include <map>
#include <system_error>

#include <fmt/format.h>

#include "core/net/hosts.hpp"
#include "core/steam/library.hpp"
#include "core/util/file.hpp"
#include "core/util/utf8.hpp"

namespace zf::steam {
namespace {

constexpr std::string_view kNoDefinitions =
    "本机还没有这款游戏的成就缓存：先在 Steam 里启动一次该游戏，或打开它的成就页，让缓存落盘。";
// The text spells out the size limit, so it has to change together with kCacheFileLimit.
constexpr std::string_view kDefinitionsTooLarge = "成就定义缓存超过 8MB，已跳过";
constexpr std::string_view kNoAccount = "本机没有可用的 Steam 账号进度缓存（解锁状态未知）";
constexpr std::string_view kNoProgress = "本机没有这款游戏的成就进度缓存（解锁状态未知）";
// A prefix: read_achievements appends the parser's detail after the colon.
constexpr std::string_view kProgressParseFailed = "成就进度缓存解析失败：";

// The group of a section: its nearest ancestor whose key is all digits. None
// when there is no such ancestor or its number does not fit 32 bits.
std::optional<std::uint32_t> group_of(const std::vector<const std::string*>& ancestors) {
  // Walks upward from the innermost key. With ancestors "440", "stats", "3" the group is 3, not
  // 440. A numeric key that is too large ends the search with none; keys further up are not tried.
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    const std::string& key = **it;
    if (key.empty() || !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    return digits_u32(key);
  }
  return std::nullopt;
}

// Calls `visit(section_key, children, ancestors)` for every section of the
// tree, depth first; `ancestors` holds the keys above the section.
template <class Visit>
void walk_sections(const BinKvSection& children, std::vector<const std::string*>& ancestors, Visit& visit) {
  for (const auto& node : children) {
    const auto* section = node.section();
    if (!section) continue;
    visit(node.key, *section, ancestors);
    // Pushed after the visit, so a section does not see itself among its ancestors. The list holds
    // pointers into the tree, which must stay unchanged during the walk.
    ancestors.push_back(&node.key);
    walk_sections(*section, ancestors, visit);
    ancestors.pop_back();
  }
}

// Searches from the back, so the last of several equal keys wins.
const BinKvNode* last_child(const BinKvSection& section, std::string_view key) {
  for (auto it = section.rbegin(); it != section.rend(); ++it) {
    if (it->key == key) return &*it;
  }
  return nullptr;
}

// The view borrows the node's text and must not outlive the tree.
std::string_view text_or_empty(const BinKvNode* node) {
  const auto* text = node ? node->text() : nullptr;
  return text ? std::string_view(*text) : std::string_view();
}

// An integer other than 0, or a text that reads as one: the client's schema
// files store the flag as the text "0" or "1".
bool is_hidden_flag(const BinKvNode* node) {
  if (!node) return false;
  if (const auto* integer = node->integer()) return *integer != 0;
  const auto* text = node->text();
  if (!text) return false;
  std::string_view digits = *text;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  if (digits.empty()) return false;
  bool nonzero = false;
  // Goes on past the first nonzero digit because a later bad character still voids the text: "10"
  // is true, "1x" and "-0" are false. No number is built, so long texts cannot overflow.
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    nonzero = nonzero || c != '0';
  }
  return nonzero;
}

AchievementReport report_without_definitions(std::uint32_t appid, std::string_view note) {
  AchievementReport report;
  report.appid = appid;
  report.note = std::string(note);
  return report;
}

std::string progress_file_name(std::uint32_t account, std::uint32_t appid) {
  return fmt::format("UserGameStats_{}_{}.bin", account, appid);
}

}  // namespace

std::optional<std::uint32_t> digits_u32(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Testing after each digit keeps value below 2^32 before the next multiplication, so the
    // 64-bit arithmetic cannot wrap however long the text is. "4294967295" passes, "4294967296"
    // gives none.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

Expected<std::string, CacheFileError> read_cache_file(const std::filesystem::path& path) {
  std::error_code error;
  // The size is asked first so that too large and empty files get their own error; any failure to
  // get the size counts as NotFound.
  const auto size = std::filesystem::file_size(path, error);
  if (error) return make_unexpected(CacheFileError::NotFound);
  if (size > kCacheFileLimit) return make_unexpected(CacheFileError::TooLarge);
  if (size == 0) return make_unexpected(CacheFileError::Empty);
  auto bytes = read_file_limited(path, kCacheFileLimit);
  if (!bytes) return make_unexpected(CacheFileError::NotFound);
  // Tested again because the file can change between the size query and the read.
  if (bytes->empty()) return make_unexpected(CacheFileError::Empty);
  return std::move(*bytes);
}

// Returns the chosen text with the key it was found under. Empty texts are passed over, so an
// empty "schinese" falls through to "tchinese", then "english", then the first non-empty text in
// file order. Both strings are empty when there is none.
std::pair<std::string, std::string> pick_localized(const BinKvSection& texts) {
  for (const std::string_view language : {"schinese", "tchinese", "english"}) {
    for (const auto& node : texts) {
      if (node.key != language) continue;
      if (const auto* text = node.text(); text && !text->empty()) return {*text, node.key};
    }
  }
  for (const auto& node : texts) {
    if (const auto* text = node.text(); text && !text->empty()) return {*text, node.key};
  }
  return {};
}

std::optional<std::string> achievement_icon_url(std::uint32_t appid, std::string_view file_name) {
  const std::string_view trimmed = trim_unicode_space(file_name);
  if (trimmed.empty()) return std::nullopt;
  // Lower case serves only the extension test; the URL keeps the original spelling. "ABC.PNG"
  // stays as it is, while "abc" becomes "abc.jpg".
  const std::string lower = ascii_lower(trimmed);
  bool has_extension = false;
  for (const std::string_view extension : {".jpg", ".png", ".jpeg", ".webp", ".gif"}) {
    has_extension = has_extension || lower.ends_with(extension);
  }
  return fmt::format("https://{}/community_assets/images/apps/{}/{}{}", hosts::kSteamCommunityCdn, appid, trimmed,
                     has_extension ? "" : ".jpg");
}

std::vector<AchievementItem> read_achievement_definitions(std::uint32_t appid, const BinKvSection& schema) {
  // Ordered by group, then bit, which also fixes the order of the returned items.
  std::map<std::pair<std::uint32_t, std::uint32_t>, AchievementItem> found;
  // Stands in for absent sections. The lambdas below return references to it, so it has to live as
  // long as they are used.
  const BinKvSection no_texts;
  auto visit = [&](const std::string& key, const BinKvSection& section,
                   const std::vector<const std::string*>& ancestors) {
    if (key != "bits") return;
    const auto group = group_of(ancestors);
    // A "bits" section without a numeric ancestor is skipped, since its entries could not be
    // matched to progress.
    if (!group) return;
    for (const auto& entry : section) {
      const auto bit = digits_u32(entry.key);
      const auto* definition = entry.section();
      if (!bit || !definition) continue;
      AchievementItem item;
      item.api_name = std::string(text_or_empty(last_child(*definition, "name")));
      // An entry without an api name is dropped, but one without display texts is kept with empty
      // strings.
      if (item.api_name.empty()) continue;
      const BinKvNode* display_node = last_child(*definition, "display");
      const BinKvSection& display =
          display_node && display_node->section() ? *display_node->section() : no_texts;
      const auto texts_of = [&](std::string_view name) -> const BinKvSection& {
        const BinKvNode* node = last_child(display, name);
        return node && node->section() ? *node->section() : no_texts;
      };
      auto [name, name_locale] = pick_localized(texts_of("name"));
      auto [description, description_locale] = pick_localized(texts_of("desc"));
      item.name = std::move(name);
      item.description = std::move(description);
      // The locale describes the name; the description's locale is used only when no name was
      // found.
      item.locale = name_locale.empty() ? std::move(description_locale) : std::move(name_locale);
      item.hidden = is_hidden_flag(last_child(display, "hidden"));
      item.icon_url = achievement_icon_url(appid, text_or_empty(last_child(display, "icon")));
      item.icon_gray_url = achievement_icon_url(appid, text_or_empty(last_child(display, "icon_gray")));
      item.group = *group;
      item.bit = *bit;
      // If the same group and bit turn up again, the later definition replaces the earlier one.
      found.insert_or_assign({*group, *bit}, std::move(item));
    }
  };
  std::vector<const std::string*> ancestors;
  walk_sections(schema, ancestors, visit);
  std::vector<AchievementItem> items;
  items.reserve(found.size());
  for (auto& [position, item] : found) items.push_back(std::move(item));
  return items;
}

// Sets the unlock state in place and returns how many items are unlocked. Two sources feed it: an
// entry in "AchievementTimes" decides when there is one, otherwise the group's bit mask does. The
// whole tree is collected first, so the order of sections in the file does not matter between the
// two. An item found in neither is left as it came.
std::uint32_t apply_achievement_progress(std::vector<AchievementItem>& items, const BinKvSection& progress) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint64_t> times;
  // Each numbered block's "data" integer holds one bit per achievement of that
  // group; "AchievementTimes" lists only unlocked ones.
  std::map<std::uint32_t, std::uint32_t> block_bits;
  auto visit = [&](const std::string& key, const BinKvSection& section,
                   const std::vector<const std::string*>& ancestors) {
    if (const auto block = digits_u32(key)) {
      if (const BinKvNode* data = last_child(section, "data"); data && data->integer()) {
        // The cast keeps the bit pattern, so a stored -1 means that all 32 bits are set.
        block_bits[*block] = static_cast<std::uint32_t>(*data->integer());
      }
    }
    if (key != "AchievementTimes") return;
    const auto group = group_of(ancestors);
    if (!group) return;
    for (const auto& entry : section) {
      const auto bit = digits_u32(entry.key);
      const auto* time = entry.integer();
      if (!bit || !time) continue;
      // Negative times become 0, which the loop below reads as locked.
      times[{*group, *bit}] = static_cast<std::uint64_t>(std::max<std::int64_t>(*time, 0));
    }
  };
  std::vector<const std::string*> ancestors;
  walk_sections(progress, ancestors, visit);

  std::uint32_t unlocked = 0;
  for (auto& item : items) {
    if (const auto time = times.find({item.group, item.bit}); time != times.end()) {
      // A time of 0 marks the item locked even if its bit is set in the mask, and leaves the
      // timestamp alone.
      item.unlocked = time->second != 0;
      if (time->second != 0) item.unlock_ts = time->second;
    } else if (const auto bits = block_bits.find(item.group); bits != block_bits.end() && item.bit < 32) {
      // With a mask of 5 (binary 101), bits 0 and 2 are unlocked and bit 1 is locked. The test for
      // bit < 32 above is needed because a wider shift of a 32-bit value is undefined.
      item.unlocked = ((bits->second >> item.bit) & 1u) != 0;
    }
    // unlocked is optional; comparing with true leaves out both the locked and the unknown.
    if (item.unlocked == true) ++unlocked;
  }
  return unlocked;
}

AchievementSources::AchievementSources(std::filesystem::path steam_root, std::optional<std::uint32_t> chosen)
    : root_(std::move(steam_root)), stats_(root_ / "appcache" / "stats"), chosen_(chosen) {
  std::error_code error;
  std::filesystem::directory_iterator entries(root_ / "userdata", error);
  if (error) return;
  for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) break;
    const auto account = digits_u32(it->path().filename().string());
    if (account && *account != 0) accounts_.push_back(*account);
  }
}

std::filesystem::path AchievementSources::schema_path(std::uint32_t appid) const {
  return stats_ / fmt::format("UserGameStatsSchema_{}.bin", appid);
}

std::filesystem::path AchievementSources::progress_path(std::uint32_t account, std::uint32_t appid) const {
  return stats_ / progress_file_name(account, appid);
}

std::optional<std::uint32_t> AchievementSources::progress_account(std::uint32_t appid) const {
  if (chosen_) return chosen_;
  std::optional<std::uint32_t> best;
  std::filesystem::file_time_type best_time;
  for (const auto account : accounts_) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(progress_path(account, appid), error);
    if (error) continue;
    if (!best || written > best_time) {
      best = account;
      best_time = written;
    }
  }
  if (best) return best;
  if (!login_account_) login_account_ = pick_login_account(root_);
  return *login_account_;
}

// Only appid 0 and a schema that does not parse come back as errors. An unreadable schema gives a
// report with a note and no items, and progress problems give the full item list with a note.
Expected<AchievementReport, CommandError> read_achievements(const AchievementSources& sources, std::uint32_t appid) {
  if (appid == 0) return make_unexpected(CommandError{"invalid", "appid 无效"});
  const auto schema_bytes = read_cache_file(sources.schema_path(appid));
  if (!schema_bytes) {
    // A missing and an empty schema file share one note; just the size limit has its own.
    return report_without_definitions(
        appid, schema_bytes.error() == CacheFileError::TooLarge ? kDefinitionsTooLarge : kNoDefinitions);
  }
  auto schema = parse_binary_kv(*schema_bytes);
  if (!schema) return make_unexpected(schema.error());

  AchievementReport report;
  report.appid = appid;
  report.available = true;
  report.items = read_achievement_definitions(appid, *schema);
  report.total = static_cast<std::uint32_t>(report.items.size());
  // Set before the progress file is read, so the report names the account even when that file
  // turns out to be missing.
  report.account_id = sources.progress_account(appid);
  if (!report.account_id) {
    report.note = std::string(kNoAccount);
    return report;
  }
  const auto progress_bytes = read_cache_file(sources.progress_path(*report.account_id, appid));
  if (!progress_bytes) {
    report.note = std::string(kNoProgress);
    return report;
  }
  const auto progress = parse_binary_kv(*progress_bytes);
  if (!progress) {
    report.note = std::string(kProgressParseFailed) + progress.error().detail;
    return report;
  }
  // Set only once the progress has parsed. The returns above leave the unlocked count untouched.
  report.progress_available = true;
  report.unlocked = apply_achievement_progress(report.items, *progress);
  return report;
}

Expected<AchievementReport, CommandError> read_achievements(const std::filesystem::path& steam_root,
                                                            std::uint32_t appid, std::optional<std::uint32_t> account) {
  return read_achievements(AchievementSources(steam_root, account), appid);
}

Json to_json(const AchievementItem& item) {
  Json out = Json::object();
  out["apiName"] = item.api_name;
  out["name"] = item.name;
  out["description"] = item.description;
  out["locale"] = item.locale;
  out["hidden"] = item.hidden;
  out["iconUrl"] = item.icon_url ? Json(*item.icon_url) : Json(nullptr);
  out["iconGrayUrl"] = item.icon_gray_url ? Json(*item.icon_gray_url) : Json(nullptr);
  out["group"] = item.group;
  out["bit"] = item.bit;
  // null means the state is unknown, which differs from false, a known locked achievement.
  out["unlocked"] = item.unlocked ? Json(*item.unlocked) : Json(nullptr);
  out["unlockTs"] = item.unlock_ts ? Json(*item.unlock_ts) : Json(nullptr);
  return out;
}

Json to_json(const AchievementReport& report) {
  Json out = Json::object();
  out["appid"] = report.appid;
  out["available"] = report.available;
  out["total"] = report.total;
  out["unlocked"] = report.unlocked ? Json(*report.unlocked) : Json(nullptr);
  out["progressAvailable"] = report.progress_available;
  out["accountId"] = report.account_id ? Json(*report.account_id) : Json(nullptr);
  Json items = Json::array();
  for (const auto& item : report.items) items.push_back(to_json(item));
  out["items"] = std::move(items);
  out["note"] = report.note ? Json(*report.note) : Json(nullptr);
  return out;
}

// "Some(0)" says that progress was read and nothing is unlocked, "None" that no count was made.
std::string achievements_log_line(const AchievementReport& report) {
  return fmt::format("[Zenfold] achievements({}): {} 条，解锁 {}（进度缓存 {}）", report.appid, report.total,
                     report.unlocked ? fmt::format("Some({})", *report.unlocked) : std::string("None"),
                     report.progress_available ? "true" : "false");
}

}  // namespace zf::steam
