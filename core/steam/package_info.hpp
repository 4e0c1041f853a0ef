#pragma once
// The package cache the Steam client keeps in "appcache/packageinfo.vdf":
// for every package it knows, the apps the package grants. One file per
// installation, shared by its accounts.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zf::steam {

// Magic numbers of the two layouts read: 39 and 40 (40 adds a PICS token to
// every record's header).
inline constexpr std::uint32_t kPackageInfoMagic39 = 0x06565527;
inline constexpr std::uint32_t kPackageInfoMagic40 = 0x06565528;

struct PackageApps {
  std::vector<std::uint32_t> appids;  // in the file's order
  // "extended"/"alwayscountsasunowned" is set: owning the package does not
  // make its apps owned (gift copies and the like).
  bool counts_as_unowned = false;
  bool operator==(const PackageApps&) const = default;
};

using PackageMap = std::unordered_map<std::uint32_t, PackageApps>;

// Every package of a whole packageinfo.vdf file. Never fails: a file with
// another magic gives an empty map, and a damaged record ends the reading,
// keeping the packages before it. A later record of a package replaces an
// earlier one. Reads nothing outside `bytes`.
PackageMap parse_package_info(std::string_view bytes);

// The map of "appcache/packageinfo.vdf" under `steam_root`; empty when the
// file is missing or unreadable.
PackageMap load_package_info(const std::filesystem::path& steam_root);

}  // namespace zf::steam
