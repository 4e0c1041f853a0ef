#pragma once
// The account's screenshots: the index "userdata/<account>/760/screenshots.vdf"
// (text KeyValues: "Screenshots" / <game id> / <n> with "filename",
// "thumbnail", "width", "height", "creation", "caption") and the pictures it
// names under "userdata/<account>/760/remote/". A game id is the app id, or
// for a non-Steam shortcut its 64-bit id.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/steam/vdf.hpp"

namespace zf::steam {

struct Screenshot {
  std::string key;  // the entry's key within its game, as written
  std::string filename;  // relative to the remote folder, forward slashes
  std::optional<std::string> thumbnail;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::uint64_t created = 0;  // seconds since 1970; 0 when absent
  std::optional<std::string> caption;  // none when absent or empty
  bool operator==(const Screenshot&) const = default;
};

// The entries of `game_id` in a parsed index, in the file's order; entries
// without a file name are left out.
std::vector<Screenshot> screenshots_of(const KvDocument& index, std::uint64_t game_id);

// The folder the index's names are relative to.
std::filesystem::path screenshot_folder(const std::filesystem::path& steam_root, std::uint32_t account);

// `relative` (a name from the index) inside `folder`, resolved through links;
// none when it leaves the folder or is no regular file.
std::optional<std::filesystem::path> screenshot_file(const std::filesystem::path& folder, const std::string& relative);

// The entries of `game_id` for `account` whose picture exists in the folder.
std::vector<Screenshot> read_screenshots(const std::filesystem::path& steam_root, std::uint32_t account,
                                         std::uint64_t game_id);

}  // namespace zf::steam
