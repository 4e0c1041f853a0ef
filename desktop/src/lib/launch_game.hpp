#pragma once
// launch_game: starts, installs or shows a game through the program that
// owns it (the Steam client, the Epic launcher, Heroic), opens its store page,
// its install folder or its screenshot folder, or opens a folder `storage`
// lists (a Steam library folder or a launcher's install folder). The page
// names only the game and the action, or a folder that must be one the
// program lists itself; the address is built from this
// program's own scans of the Steam library and the launchers' files, and
// handed to the system opener as one argument.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "core/util/command_error.hpp"
#include "core/util/json.hpp"
#include "core/util/result.hpp"
#include "desktop/src/lib/dispatcher.hpp"
#include "desktop/src/lib/scheme_handler.hpp"

namespace zf {

// A folder as the page names it (UTF-8, as `storage` lists it among its
// Steam library folders or its launcher folders).
struct LibraryFolderTarget {
  std::string path;
  bool operator==(const LibraryFolderTarget&) const = default;
};

// A Steam appid, the media key of another store's record, or a library
// folder.
using LaunchTarget = std::variant<std::uint32_t, std::string, LibraryFolderTarget>;

struct LaunchRequest {
  LaunchTarget target;
  std::string action;  // "play", "install", "store", "folder" or "screenshots"
};

// Decodes {"appid": N, "action": A}, {"mediaKey": K, "action": A} or
// {"libraryFolder": P, "action": A}. A member of the wrong type, or a missing
// one, gives the dispatcher's plain rejection text; more than one of appid,
// mediaKey and libraryFolder gives the CommandError "invalid_launch".
using LaunchDecoding = std::variant<LaunchRequest, std::string, CommandError>;
LaunchDecoding decode_launch_request(const Json& args);

// What launch_game needs of the system: the opener and the question whether
// a scheme has a handler (scheme_handler_state when empty).
struct LaunchSystem {
  Opener open;
  std::function<SchemeHandler(std::string_view scheme)> scheme_handler;
};

// Answers {"handler": H}, H naming who took the address over: "steam",
// "epic", "heroic", "browser" (a store page) or "files" (a folder).
// "screenshots" opens the chosen account's (else the login account's)
// "userdata/<account>/760/remote/<appid>/screenshots"; a library folder opens
// with "folder" only, and only when it resolves to the same folder as one of
// the library's own folder list or of the local launchers' install folders
// (what `storage` lists, derived again). Errors: "invalid_launch" (appid 0,
// an unknown appid or key, an action the game cannot take, a missing
// screenshot folder, a path `storage` does not list), "launcher_missing" (no
// program registered for the scheme), "steam_root_not_found" (a Steam game's
// play, folder and screenshots need the Steam library), "open_failed" (the
// opener's error).
Expected<Json, CommandError> launch_game(const LaunchRequest& request, const LaunchSystem& system);

}  // namespace zf
