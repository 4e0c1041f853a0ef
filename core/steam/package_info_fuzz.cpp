// Feeds arbitrary bytes to the package cache reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/steam/package_info.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)zf::steam::parse_package_info(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
