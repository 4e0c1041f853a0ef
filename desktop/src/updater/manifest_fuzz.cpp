// parse_release_manifest on arbitrary bytes: a manifest or an error, never a
// crash; a parsed manifest's date is one the date check accepts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "desktop/src/updater/manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto manifest = zf::updater::parse_release_manifest(text);
  if (manifest && manifest->pub_date && !zf::updater::is_rfc3339_date_time(*manifest->pub_date)) __builtin_trap();
  (void)zf::updater::is_rfc3339_date_time(text);
  (void)zf::updater::parse_semver(text);
  return 0;
}
