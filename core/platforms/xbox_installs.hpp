#pragma once
// Games installed by the Xbox app, found without an account: each drive's
// ".GamingRoot" file names the drive's game folders; each game in them has
// "Content/MicrosoftGame.config" (the game's configuration) and
// "Content/appxmanifest.xml" (its package identity).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platforms/record.hpp"

namespace zf::platforms {

// The folder names of a ".GamingRoot" file: the magic "RGBX" (u32
// 0x58424752, little-endian), a u32 count, then that many UTF-16LE names,
// each ending in NUL, given relative to the drive's root; returned as UTF-8.
// None when the bytes are not such a file (unpaired surrogates included).
// Pure.
std::optional<std::vector<std::string>> parse_gaming_root(std::string_view bytes);

// What a game's two files say.
struct XboxGameConfig {
  std::string identity_name;  // Identity Name of MicrosoftGame.config
  std::string display_name;   // ShellVisuals DefaultDisplayName, unless an "ms-resource:" reference
  std::string store_id;       // StoreId
  // From appxmanifest.xml: the package family name (identity name and the
  // publisher's hash) and the first application's id; empty when the
  // manifest is missing or lacks them.
  std::string package_family_name;
  std::string app_id;
};

// The configuration of one game from its files' texts (the manifest may be
// empty); none when the configuration names no identity. Pure.
std::optional<XboxGameConfig> parse_xbox_game(std::string_view microsoft_game_config, std::string_view appx_manifest);

// The 13-character publisher id of a package family name: the first 64 bits
// of the SHA-256 of the publisher's UTF-16LE text, with one zero bit after
// them, in base 32 with the digits "0123456789abcdefghjkmnpqrstvwxyz". Pure.
std::string publisher_id(std::string_view publisher);

// The record of a game: "xbox|<StoreId>" (the key of the shipped catalogue's
// entry for it), else "xbox|<identity name>"; installed by the Xbox app in
// `folder`, launchable only when its package family name and app id are
// known. Pure.
PlatformGame xbox_game_record(const XboxGameConfig& config, const std::filesystem::path& folder);

// The games under the given drive roots (xbox_drive_roots() by default):
// every game folder of every folder each root's ".GamingRoot" names.
SourceBatch read_xbox_installs();
SourceBatch read_xbox_installs_under(const std::vector<std::filesystem::path>& drive_roots);

}  // namespace zf::platforms
