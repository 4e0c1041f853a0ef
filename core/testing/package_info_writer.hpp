#pragma once
// Writes "appcache/packageinfo.vdf" files of versions 39 and 40.
#include <cstdint>
#include <string>
#include <vector>

namespace zf::testing {

struct PackageRecord {
  std::uint32_t package_id = 0;
  std::vector<std::uint32_t> appids;
  bool counts_as_unowned = false;  // writes "extended"/"alwayscountsasunowned" 1
};

// The whole file: header, records, the 0xFFFFFFFF end marker.
std::string write_package_info(const std::vector<PackageRecord>& packages, std::uint32_t version = 40);

}  // namespace zf::testing
