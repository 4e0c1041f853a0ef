#pragma once
// The addresses launch_game hands to the system opener. Pure: every part
// comes from the program's own scans, and whatever a launcher's file holds is
// percent-encoded, so no text can add a parameter, a path step or a second
// address.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/platforms/record.hpp"

namespace zf {

// "steam://rungameid/<appid>".
std::string steam_play_address(std::uint32_t appid);
// The address that starts a non-Steam shortcut through Steam.
std::string steam_shortcut_play_address(std::uint32_t appid);
// "steam://install/<appid>".
std::string steam_install_address(std::uint32_t appid);
// "https://store.steampowered.com/app/<appid>/".
std::string steam_store_address(std::uint32_t appid);

// The launch address of a game installed by a launcher here:
// "com.epicgames.launcher://apps/<namespace>:<item>:<app>?action=launch&silent=true"
// (the namespace and item left out, with their colons, when the manifest has
// none) for the Epic launcher; "heroic://launch?appName=<app>&runner=legendary"
// for Legendary's own folder, which Heroic also reads, and Heroic's own
// runner ("gog", "nile") for Heroic's installs; for the others
// "goggalaxy://openGameView/<id>", "battlenet://<code>",
// "amazon-games://play/<id>", "itch://caves/<cave>/launch",
// "lutris:rungameid/<id>", "origin2://game/launch?offerIds=<ids>" (the
// commas of the list kept), "uplay://launch/<id>/0" and, for the Xbox app,
// "shell:AppsFolder\<package family name>!<application id>".
std::string launcher_play_address(const platforms::LauncherInstall& install);

// The URL scheme of launcher_play_address's address for that launcher;
// empty for the Xbox app's shell address, which needs no registered program.
std::string_view launcher_scheme(platforms::Launcher launcher);

// The store pages of the other stores: the Epic store's search for the title
// (its files name no product page), the Xbox store page of a catalogue id.
std::string epic_store_address(std::string_view title);
std::string xbox_store_address(std::string_view catalog_id);

// A "file://" URI of an absolute path (on Windows "file:///C:/..."), for
// opening a folder in the file manager.
std::string file_uri(const std::filesystem::path& absolute);

// Percent-encodes every byte outside A-Z, a-z, 0-9 and "-._~".
std::string percent_encode(std::string_view text);

}  // namespace zf
