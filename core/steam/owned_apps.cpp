#include "core/steam/owned_apps.hpp"

namespace zf::steam {

OwnedApps expand_licences(const AccountLicences& licences, std::uint32_t account_id, const PackageMap& packages) {
  OwnedApps owned;
  owned.licences = licences.state;
  for (const auto& licence : licences.licences) {
    if (!licence_counts(licence)) continue;
    const auto package = packages.find(licence.package_id);
    if (package == packages.end()) {
      ++owned.packages_missing;
      continue;
    }
    if (package->second.counts_as_unowned) continue;
    const bool own = licence.owner_id == 0 || licence.owner_id == account_id;
    for (const std::uint32_t appid : package->second.appids) {
      auto [slot, fresh] = owned.apps.try_emplace(appid, own);
      if (!fresh && own) slot->second = true;
    }
  }
  return owned;
}

OwnedApps read_owned_apps(const std::filesystem::path& steam_root, std::uint32_t account_id) {
  const AccountLicences licences = read_account_licences(steam_root, account_id);
  if (licences.state != LicenceState::Read) return expand_licences(licences, account_id, {});
  return expand_licences(licences, account_id, load_package_info(steam_root));
}

}  // namespace zf::steam
