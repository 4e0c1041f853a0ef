// Feeds arbitrary bytes to the shortcuts reader and its tag collections.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/steam/shortcuts.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = zf::steam::parse_shortcuts(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)zf::steam::shortcut_tag_collections(file);
  return 0;
}
