#pragma once
// The account's screenshots: the index "userdata/<account>/760/screenshots.vdf"
// (text KeyValues: "Screenshots" / <game id> / <n> with "filename",
// "thumbnail", "width", "height", "creation", "caption") and the pictures it
// names under "userdata/<account>/760/remote/". A game id is the app id; a
// non-Steam shortcut's entries are kept under its 64-bit id or under its
// plain app id (both occur), and its folders are named after that key.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/steam/vdf.hpp"
#include "core/util/result.hpp"

namespace zf::steam {

struct Screenshot {
  std::string key;  // the entry's key within its game (see read_screenshots)
  std::string filename;  // relative to the remote folder, forward slashes
  std::optional<std::string> thumbnail;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::uint64_t created = 0;  // seconds since 1970; 0 when absent
  std::optional<std::string> caption;  // none when absent or empty
  bool operator==(const Screenshot&) const = default;
};

// Every game id an app's screenshots may be kept under, in the order they are
// read: the app id, or for a non-Steam shortcut (the app id's top bit set)
// its 64-bit id and then its plain app id.
std::vector<std::uint64_t> screenshot_game_ids(std::uint32_t appid);

// The entries of `game_id` in a parsed index, in the file's order; entries
// without a file name are left out.
std::vector<Screenshot> screenshots_of(const KvDocument& index, std::uint64_t game_id);

// The folder the index's names are relative to.
std::filesystem::path screenshot_folder(const std::filesystem::path& steam_root, std::uint32_t account);

// Why a game has no picture folder to show: none is there (or it is no
// folder), or it resolves to a place outside the remote folder.
enum class ScreenshotFolderError { Missing, LeadsOutside };

// The folder of `game_id`'s pictures, "<game id>/screenshots" inside the
// remote folder, resolved through links. The remote folder itself may be a
// link (to another disk); the game's folder must resolve inside it.
Expected<std::filesystem::path, ScreenshotFolderError> game_screenshot_folder(const std::filesystem::path& steam_root,
                                                                               std::uint32_t account,
                                                                               std::uint64_t game_id);

// `relative` (a name from the index) inside `folder`, resolved through links;
// none when it leaves the folder or is no regular file.
std::optional<std::filesystem::path> screenshot_file(const std::filesystem::path& folder, const std::string& relative);

// The entries of `appid` for `account` whose picture exists in the folder,
// those of each of its screenshot_game_ids in turn. Keys stay unique within
// the app: an entry found under any but the first game id has the key
// "<game id>-<key>".
std::vector<Screenshot> read_screenshots(const std::filesystem::path& steam_root, std::uint32_t account,
                                         std::uint32_t appid);

}  // namespace zf::steam
