#pragma once
// The non-Steam games a user added to Steam: "userdata/<account>/config/
// shortcuts.vdf", binary KeyValues with a root "shortcuts" and one numbered
// section per entry.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/steam/collections.hpp"

namespace zf::steam {

struct Shortcut {
  // The entry's "appid" (high bit set), or for old entries without one the
  // id Steam derived: the CRC-32 of the executable and the name, high bit set.
  std::uint32_t appid = 0;
  std::string name;  // "AppName" or "appname"
  std::string exe;   // "Exe" or "exe", quotes and all, as written
  std::uint32_t last_played = 0;  // "LastPlayTime", seconds since 1970; 0 never
  bool hidden = false;            // "IsHidden"
  std::vector<std::string> tags;  // the "tags" section's values, in order
  bool operator==(const Shortcut&) const = default;
};

struct ShortcutsFile {
  std::vector<Shortcut> shortcuts;  // in the file's order
  // Set when the file was damaged or cut short: the entries before the damage
  // are kept. A line for the user, in Chinese.
  std::optional<std::string> note;
};

// The id Steam derives for an entry without "appid".
std::uint32_t derived_shortcut_appid(std::string_view exe, std::string_view name);

// The 64-bit game id Steam's addresses use for a shortcut
// ("steam://rungameid/<id>").
std::uint64_t shortcut_game_id(std::uint32_t appid);

// The shortcuts' tags as collections, in the order tags first appear: id
// "shortcut-tag:<tag>", the tag as the name, the shortcuts (not hidden) that
// carry it as members.
std::vector<SteamCollection> shortcut_tag_collections(const ShortcutsFile& file);

// Pure over the file's bytes; an empty or unreadable stream gives no entries
// and a note.
ShortcutsFile parse_shortcuts(std::string_view bytes);

// The shortcuts file of `account` under `steam_root`; no entries and no note
// when the file is missing.
ShortcutsFile read_shortcuts(const std::filesystem::path& steam_root, std::uint32_t account);

}  // namespace zf::steam
