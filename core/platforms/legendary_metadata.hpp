#pragma once
// Epic games known to Legendary and Heroic, from Legendary's per-game metadata
// files ("<config>/metadata/*.json").
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/platforms/record.hpp"

namespace zf::platforms {

// At most this many metadata files are examined per folder, and at most this
// many bytes read from one folder in total.
inline constexpr std::size_t kLegendaryFileLimit = 200;
inline constexpr std::uint64_t kLegendaryByteBudget = 8388608;

// The record one metadata file gives, or none when the text is not a JSON
// object or has neither an app name nor a title. The title is `title`, else
// `app_title`, else `metadata.title`, else `app_name`; the cover comes from
// `key_images` (preferring "boxVertical") or, when that is not a list, from
// `metadata.keyImages` (preferring "DieselGameBoxTall"). Pure.
std::optional<PlatformGame> legendary_game_from_metadata(std::string_view text);

// Reads one metadata folder with the file and byte bounds above. Records
// follow the sorted path order. The note names the folder and the count.
SourceBatch read_legendary_folder(const std::filesystem::path& metadata_folder);

// Legendary's configuration folder: LEGENDARY_CONFIG_PATH, else
// XDG_CONFIG_HOME/legendary, else HOME/.config/legendary.
std::optional<std::filesystem::path> legendary_config_dir();

// The Legendary folder Heroic keeps inside its own configuration folder:
// "<user config>/heroic/legendaryConfig/legendary", where the user
// configuration folder is XDG_CONFIG_HOME, else HOME/.config (APPDATA on
// Windows).
std::optional<std::filesystem::path> heroic_legendary_config_dir();

// Reads the "metadata" folder of Legendary's configuration folder, then that
// of Heroic's own Legendary folder when it exists and is another folder.
// Heroic records whose media key was already read are dropped. Missing
// folders give no records and no note; the notes of the folders read are
// joined by " + ".
SourceBatch read_legendary_metadata();

}  // namespace zf::platforms
