#pragma once
// Games the GOG client (GOG GALAXY) installed, from the registry entries it
// writes for each ("HKLM\SOFTWARE\WOW6432Node\GOG.com\Games\<id>": gameID,
// gameName, path, dependsOn) and the game folder's "goggame-<id>.info" (its
// `name`), which only names the game: nothing in it is ever run.
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/platforms/record.hpp"
#include "core/platforms/registry.hpp"

namespace zf::platforms {

// Where the client's entries are: the 32-bit view's key on 64-bit Windows,
// then the key itself.
inline constexpr std::string_view kGogGamesKeys[] = {"SOFTWARE\\WOW6432Node\\GOG.com\\Games",
                                                     "SOFTWARE\\GOG.com\\Games"};

// The record of one entry: "gog|<gameID>" (the subkey's name when gameID is
// missing), titled gameName (else the `name` of `info_text`), installed by
// GOG GALAXY in `path`; none for an entry that names another game in
// dependsOn (a DLC) or has no id. Pure.
std::optional<PlatformGame> gog_client_game(std::string_view subkey, const RegistryValues& values,
                                            std::string_view info_text);

// The installs listed under the first of `keys` that exists (kGogGamesKeys
// by default) in HKLM, the info file read from each game's folder. No key:
// an empty batch without note.
SourceBatch read_gog_client_installs();
SourceBatch read_gog_client_installs_at(std::span<const std::string_view> keys);

}  // namespace zf::platforms
