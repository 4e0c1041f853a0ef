#pragma once
// The Steam folder every command reads: STEAM_ROOT when set, else the demo
// machine once the page opened it, else the folder the user chose (the
// settings file's steamRoot), else the discovery (core/steam/root.hpp).
#include <optional>
#include <string>

#include "core/steam/root.hpp"
#include "core/util/command_error.hpp"
#include "core/util/result.hpp"

namespace zf {

// The chosen folder from the settings file, if any.
std::optional<std::string> chosen_steam_root();

// discover_steam_root with the demo machine or the chosen folder.
Expected<steam::SteamRoot, CommandError> configured_steam_root();

// From now on, for the rest of this process, the commands read the demo
// machine's Steam folder (unless STEAM_ROOT is set); nothing is stored, so
// the next start looks for the user's own Steam again. Fails with
// demo_missing when the program has no demo machine beside it.
Expected<steam::SteamRoot, CommandError> open_demo_machine();

// Accepts a folder as the user's choice only when it looks like Steam's (a
// marker score above 0); otherwise fails with invalid_steam_root and a
// Chinese reason.
Expected<void, CommandError> check_chosen_steam_root(const std::string& path);

}  // namespace zf
