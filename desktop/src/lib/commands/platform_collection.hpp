#pragma once
// What both platform commands assemble: the other stores' games matched
// against the Steam library when there is one. Without Steam they still
// answer, with every Steam field but a source's own appid null and the note
// "未找到 Steam". The covers other launchers keep on this computer are
// published to the launcher cover route (launcher_cover_route.hpp), whose
// address a record without another cover gets.
#include <optional>
#include <string>
#include <vector>

#include "core/platforms/collect.hpp"
#include "core/platforms/record.hpp"

namespace zf {

inline constexpr std::string_view kNoSteamNote = "未找到 Steam：只列出其他平台的游戏，没有和 Steam 游戏库比对。";

platforms::PlatformCollection collect_for_command(const std::optional<std::string>& gog_username,
                                                  const std::vector<platforms::ImportedGame>& imported);

}  // namespace zf
