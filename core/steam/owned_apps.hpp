#pragma once
// The apps an account owns by its licence cache: the counted licences'
// packages expanded through the installation's package cache.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <unordered_map>

#include "core/steam/licence_cache.hpp"
#include "core/steam/package_info.hpp"

namespace zf::steam {

struct OwnedApps {
  LicenceState licences = LicenceState::Missing;
  // Every app of a counted licence, true when a licence of the account's own
  // covers it, false when only licences of other accounts (family members) do.
  // Empty unless the licences were read.
  std::unordered_map<std::uint32_t, bool> apps;
  std::size_t packages_missing = 0;  // counted licences whose package the package cache lacks
};

// Expands the counted licences of `licences` through `packages`. A licence
// without an owner id counts as the account's own; packages marked
// "alwayscountsasunowned" grant nothing.
OwnedApps expand_licences(const AccountLicences& licences, std::uint32_t account_id, const PackageMap& packages);

// Reads the account's licence cache and the package cache under `steam_root`
// and expands them.
OwnedApps read_owned_apps(const std::filesystem::path& steam_root, std::uint32_t account_id);

}  // namespace zf::steam
