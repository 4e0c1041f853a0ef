#include "core/steam/app_facts_names.hpp"

#include <array>
#include <span>

namespace zf::steam {
namespace {

struct IdName {
  std::uint16_t id;
  std::string_view name;
};

// The names the Simplified-Chinese store shows, by id (each below 256).
constexpr IdName kGenres[] = {
    {1, "动作"},  // Action
    {2, "策略"},  // Strategy
    {3, "角色扮演"},  // RPG
    {4, "休闲"},  // Casual
    {9, "竞速"},  // Racing
    {18, "体育"},  // Sports
    {23, "独立"},  // Indie
    {25, "冒险"},  // Adventure
    {28, "模拟"},  // Simulation
    {29, "大型多人在线"},  // Massively Multiplayer
    {37, "免费开玩"},  // Free to Play
    {51, "动画制作和建模"},  // Animation & Modeling
    {52, "音频制作"},  // Audio Production
    {53, "设计和插画"},  // Design & Illustration
    {54, "教育"},  // Education
    {55, "照片编辑"},  // Photo Editing
    {56, "软件培训"},  // Software Training
    {57, "实用工具"},  // Utilities
    {58, "视频制作"},  // Video Production
    {59, "网络出版"},  // Web Publishing
    {60, "游戏开发"},  // Game Development
    {70, "抢先体验"},  // Early Access
    {71, "色情内容"},  // Sexual Content
    {72, "裸露"},  // Nudity
    {73, "暴力"},  // Violent
    {74, "血腥"},  // Gore
};

constexpr IdName kFeatures[] = {
    {1, "多人"},  // Multi-player
    {2, "单人"},  // Single-player
    {8, "启用 Valve 反作弊保护"},  // Valve Anti-Cheat enabled
    {9, "合作"},  // Co-op
    {13, "提供字幕"},  // Captions available
    {14, "提供解说"},  // Commentary available
    {15, "数据统计"},  // Stats
    {16, "包括 Source SDK"},  // Includes Source SDK
    {17, "包括关卡编辑器"},  // Includes level editor
    {18, "部分支持控制器"},  // Partial Controller Support
    {20, "大型多人在线"},  // MMO
    {22, "Steam 成就"},  // Steam Achievements
    {23, "Steam 云"},  // Steam Cloud
    {24, "共享/分屏"},  // Shared/Split Screen
    {25, "Steam 排行榜"},  // Steam Leaderboards
    {27, "跨平台联机游戏"},  // Cross-Platform Multiplayer
    {28, "完全支持控制器"},  // Full controller support
    {29, "Steam 集换式卡牌"},  // Steam Trading Cards
    {30, "Steam 创意工坊"},  // Steam Workshop
    {31, "支持 VR"},  // VR Support
    {35, "应用内购买"},  // In-App Purchases
    {36, "在线玩家对战"},  // Online PvP
    {37, "共享/分屏玩家对战"},  // Shared/Split Screen PvP
    {38, "在线合作"},  // Online Co-op
    {39, "共享/分屏合作"},  // Shared/Split Screen Co-op
    {41, "在手机上远程畅玩"},  // Remote Play on Phone
    {42, "在平板上远程畅玩"},  // Remote Play on Tablet
    {43, "在电视上远程畅玩"},  // Remote Play on TV
    {44, "远程同乐"},  // Remote Play Together
    {47, "局域网玩家对战"},  // LAN PvP
    {48, "局域网合作"},  // LAN Co-op
    {49, "玩家对战"},  // PvP
    {61, "支持 HDR"},  // HDR available
    {62, "家庭共享"},  // Family Sharing
};

// The names of a table by id, for ids up to the table's largest: a library
// answer looks up tens of thousands of ids.
template <std::size_t kRows>
constexpr auto names_by_id(const IdName (&table)[kRows]) {
  constexpr std::size_t kSize = 256;
  std::array<std::string_view, kSize> names{};
  for (const IdName& row : table) names.at(row.id) = row.name;
  return names;
}

constexpr auto kGenreNames = names_by_id(kGenres);
constexpr auto kFeatureNames = names_by_id(kFeatures);

std::optional<std::string_view> known_name_in(std::span<const std::string_view> names, std::uint16_t id) {
  if (id >= names.size() || names[id].empty()) return std::nullopt;
  return names[id];
}

std::string name_in(std::span<const std::string_view> table, std::uint16_t id) {
  const auto known = known_name_in(table, id);
  return known ? std::string(*known) : "#" + std::to_string(id);
}

}  // namespace

std::string genre_name(std::uint16_t id) { return name_in(kGenreNames, id); }

std::string feature_name(std::uint16_t id) { return name_in(kFeatureNames, id); }

std::optional<std::string_view> known_genre_name(std::uint16_t id) { return known_name_in(kGenreNames, id); }

std::optional<std::string_view> known_feature_name(std::uint16_t id) { return known_name_in(kFeatureNames, id); }

std::optional<std::string_view> deck_status_name(std::uint8_t deck) {
  switch (deck) {
    case 1: return "unsupported";
    case 2: return "playable";
    case 3: return "verified";
    default: return std::nullopt;
  }
}

}  // namespace zf::steam
