// Feeds arbitrary bytes to the app-information reader; a text it returns can
// only come from inside the input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/steam/appinfo.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto map = zf::steam::parse_app_info(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& [appid, entry] : map) {
    if (entry.name && entry.name->size() > size) __builtin_trap();
  }
  return 0;
}
