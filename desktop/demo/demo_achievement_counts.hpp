#pragma once
// Achievement caches of further demo games, described by their counts only:
// their achievements carry plain numbered names. Together with the three
// hand-written games of demo_catalog.hpp they give the Overview a library's
// worth of progress: finished games, nearly finished ones, groups whose state
// is unknown, a game without achievements and one unreadable cache.
#include <cstdint>
#include <span>
#include <string_view>

#include "desktop/demo/demo_catalog.hpp"

namespace zf::demo {

// The games, their achievements built once and kept for the process.
std::span<const DemoAchievementGame> demo_counted_achievement_games();

// An appid whose definition cache is damaged (no readable top-level section).
inline constexpr std::uint32_t kDamagedAchievementApp = 374320;
inline constexpr std::string_view kDamagedAchievementSchema = "\x01" "broken";

}  // namespace zf::demo
