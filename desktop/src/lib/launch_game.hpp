#pragma once
// launch_game: starts, installs or shows a game through the program that
// owns it (the Steam client, the Epic launcher, Heroic), opens its store page
// or its install folder. The page names only the game and the action; the
// address is built from this program's own scans of the Steam library and
// the launchers' files, and handed to the system opener as one argument.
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

// A Steam appid or the media key of another store's record.
using LaunchTarget = std::variant<std::uint32_t, std::string>;

struct LaunchRequest {
  LaunchTarget target;
  std::string action;  // "play", "install", "store" or "folder"
};

// Decodes {"appid": N, "action": A} or {"mediaKey": K, "action": A}. A member
// of the wrong type, or a missing one, gives the dispatcher's plain rejection
// text; both appid and mediaKey at once give the CommandError
// "invalid_launch".
using LaunchDecoding = std::variant<LaunchRequest, std::string, CommandError>;
LaunchDecoding decode_launch_request(const Json& args);

// What launch_game needs of the system: the opener and the question whether
// a scheme has a handler (scheme_handler_state when empty).
struct LaunchSystem {
  Opener open;
  std::function<SchemeHandler(std::string_view scheme)> scheme_handler;
};

// Answers {"handler": H}, H naming who took the address over: "steam",
// "epic", "heroic", "browser" (a store page) or "files" (a folder). Errors:
// "invalid_launch" (appid 0, an unknown appid or key, an action the game
// cannot take), "launcher_missing" (no program registered for the scheme),
// "steam_root_not_found" (play and folder need the Steam library),
// "open_failed" (the opener's error).
Expected<Json, CommandError> launch_game(const LaunchRequest& request, const LaunchSystem& system);

}  // namespace zf
