#pragma once
// Update channels and the manifest address of each.
#include <optional>
#include <string>
#include <string_view>

namespace zf::updater {

inline constexpr std::string_view kStableChannel = "stable";
inline constexpr std::string_view kUnstableChannel = "unstable";

// The channel argument, trimmed of Unicode white space and lower-cased, when
// it names "stable" or "unstable"; otherwise (absent or any other text) the
// channel follows the version: "unstable" for a version with a hyphen (a
// pre-release), else "stable".
std::string resolve_update_channel(const std::optional<std::string>& channel, std::string_view current_version);

// The manifest URL of a channel under `base`: "/unstable.json" for
// "unstable", "/latest.json" for any other channel.
std::string update_endpoint(std::string_view channel, std::string_view base);

// As above, under the program's configured update base.
std::string update_endpoint(std::string_view channel);

}  // namespace zf::updater
