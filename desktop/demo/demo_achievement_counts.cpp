#include "desktop/demo/demo_achievement_counts.hpp"

#include <deque>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace zf::demo {
namespace {

// appid, unlocked, locked, unknown (kept in groups of their own, which the
// progress cache leaves out), days before kDemoNow of the latest unlock.
struct Counts {
  std::uint32_t appid;
  std::uint32_t unlocked;
  std::uint32_t locked;
  std::uint32_t unknown;
  int latest_days;
};

constexpr Counts kCounts[] = {
    {1245620, 40, 2, 0, 5},     // ELDEN RING, nearly done
    {1086940, 44, 10, 0, 2},    // Baldur's Gate 3
    {292030, 78, 0, 0, 44},     // The Witcher 3, finished
    {1145360, 49, 0, 0, 63},    // Hades, finished
    {427520, 31, 7, 0, 4},      // Factorio
    {105600, 60, 55, 0, 95},    // Terraria
    {1091500, 50, 7, 0, 15},    // Cyberpunk 2077
    {2358720, 30, 19, 32, 8},   // Black Myth: Wukong, a group not yet synchronised
    {294100, 0, 0, 0, 31},      // RimWorld: a schema without achievements
    {620, 51, 0, 0, 410},       // Portal 2, finished
    {1794680, 180, 24, 0, 11},  // Vampire Survivors
    {582010, 36, 15, 0, 48},    // Monster Hunter: World
    {814380, 33, 1, 0, 140},    // Sekiro, one to go
    {1366540, 12, 26, 0, 20},   // Dyson Sphere Program
    {250900, 320, 317, 0, 480}, // The Binding of Isaac: Rebirth
};

constexpr std::uint32_t kPerGroup = 32;

struct Store {
  std::deque<std::string> texts;  // stable addresses for the string_views
  std::vector<std::vector<DemoAchievement>> items;
  std::vector<DemoAchievementGame> games;

  std::string_view keep(std::string text) { return texts.emplace_back(std::move(text)); }
};

// Known achievements fill groups from 1; unknown ones start a fresh group.
void add_game(Store& store, const Counts& counts) {
  auto& items = store.items.emplace_back();
  const std::uint32_t known = counts.unlocked + counts.locked;
  const std::uint32_t first_unknown_group = 1 + (known + kPerGroup - 1) / kPerGroup;
  for (std::uint32_t n = 0; n < known + counts.unknown; ++n) {
    const bool is_known = n < known;
    const std::uint32_t index = is_known ? n : n - known;
    const std::uint32_t group = is_known ? 1 + index / kPerGroup : first_unknown_group + index / kPerGroup;
    const std::uint32_t number = n + 1;
    // Unlocked and locked ones interleave, so that every group holds both.
    const bool unlocked = is_known && (n * counts.unlocked) / known != ((n + 1) * counts.unlocked) / known;
    items.push_back(DemoAchievement{
        group,
        index % kPerGroup,
        store.keep(fmt::format("ACH_{:03}", number)),
        store.keep(fmt::format("Milestone {}", number)),
        store.keep(fmt::format("里程碑 {}", number)),
        store.keep(fmt::format("Reach milestone {}.", number)),
        store.keep(fmt::format("达成第 {} 个里程碑。", number)),
        number % 9 == 0,
        !is_known ? Unlock::Unknown : unlocked ? Unlock::Unlocked : Unlock::Locked,
        counts.latest_days + static_cast<int>((known - n) * 3),
    });
  }
}

}  // namespace

std::span<const DemoAchievementGame> demo_counted_achievement_games() {
  static const Store store = [] {
    Store built;
    built.items.reserve(std::size(kCounts));
    for (const Counts& counts : kCounts) add_game(built, counts);
    for (std::size_t i = 0; i < std::size(kCounts); ++i) built.games.push_back({kCounts[i].appid, built.items[i]});
    return built;
  }();
  return store.games;
}

}  // namespace zf::demo
