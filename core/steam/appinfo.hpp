#pragma once
// The binary app-information cache the Steam client keeps in
// "appcache/appinfo.vdf" (the layout with a key string table). From every app
// record this reader takes three texts of the "common" section: the name, the
// Simplified-Chinese name and the app type.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zf::steam {

inline constexpr std::uint32_t kAppInfoMagic = 0x07564429;

struct AppInfoEntry {
  std::optional<std::string> name;
  std::optional<std::string> name_zh;
  std::optional<std::string> app_type;
  bool operator==(const AppInfoEntry&) const = default;
};

using AppInfoMap = std::unordered_map<std::uint32_t, AppInfoEntry>;
// The process cache hands out one immutable map; holders keep it alive even
// after the cache has moved on to a newer reading.
using SharedAppInfoMap = std::shared_ptr<const AppInfoMap>;

// Parses the bytes of a whole appinfo.vdf file. Never fails: a file that
// cannot be read as a whole gives an empty map, damage inside one record drops
// that record only. Reads nothing outside `bytes`, whatever the sizes and
// offsets in the file say.
AppInfoMap parse_app_info(std::string_view bytes);

// The map of "appcache/appinfo.vdf" under `steam_root`, from the process cache
// while the file's modification second and size are unchanged. Never null and
// never fails (an unreadable file gives an empty map). Safe to call from
// several threads; the cache lock is not held while the file is read.
SharedAppInfoMap load_app_info(const std::filesystem::path& steam_root);

}  // namespace zf::steam
