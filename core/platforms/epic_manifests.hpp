#pragma once
// Games installed through the Epic Games Launcher, from its install manifests
// ("<ProgramData>/Epic/EpicGamesLauncher/Data/Manifests/*.item").
#include <optional>
#include <string_view>

#include "core/platforms/record.hpp"

namespace zf::platforms {

// At most this many readable folder entries are looked at, used or not.
inline constexpr std::size_t kEpicManifestEntryLimit = 2000;
// Manifests larger than this (as the listing reports) are skipped.
inline constexpr std::uint64_t kLauncherFileByteLimit = 262144;

// The record one manifest gives, or none when the text is not a JSON object or
// names neither a catalogue item nor an app. A manifest with an `AppName`
// marks its record installed by the Epic launcher, in its `InstallLocation`
// with its `InstallSize` (bytes). Pure.
std::optional<PlatformGame> epic_game_from_manifest(std::string_view text);

// Reads the manifest folder named by ProgramData (default "C:/ProgramData";
// blank means no reading). Never fails: a missing folder gives an empty batch
// without note, bad files are skipped.
SourceBatch read_epic_manifests();

}  // namespace zf::platforms
