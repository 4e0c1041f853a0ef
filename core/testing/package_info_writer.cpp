#include "core/testing/package_info_writer.hpp"

#include "core/testing/binary_kv_writer.hpp"

namespace zf::testing {
std::string write_package_info(const std::vector<PackageRecord>& packages, std::uint32_t version) {
  std::string out;
  append_u32(out, version == 39 ? 0x06565527u : 0x06565528u);
  append_u32(out, 1);
  for (const auto& package : packages) {
    append_u32(out, package.package_id);
    out.append(20, '\x5a');  // SHA-1
    append_u32(out, 12345);         // change number
    if (version != 39) out.append(8, '\0');  // PICS token
    std::vector<BinKvEntry> appids;
    for (std::size_t i = 0; i < package.appids.size(); ++i) {
      appids.push_back(kv_int32(std::to_string(i), static_cast<std::int32_t>(package.appids[i])));
    }
    std::vector<BinKvEntry> extended;
    if (package.counts_as_unowned) extended.push_back(kv_int32("alwayscountsasunowned", 1));
    InlineKeys keys;
    append_binary_kv(out,
                     {kv_section(std::to_string(package.package_id),
                                 {kv_int32("packageid", static_cast<std::int32_t>(package.package_id)),
                                  kv_int32("billingtype", 1), kv_int32("licensetype", 1), kv_int32("status", 0),
                                  kv_section("extended", std::move(extended)), kv_section("appids", std::move(appids)),
                                  kv_section("depotids", {})})},
                     keys);
    out += '\x08';
  }
  append_u32(out, 0xFFFFFFFFu);
  return out;
}

}  // namespace zf::testing
