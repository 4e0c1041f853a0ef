// Feeds arbitrary bytes to the binary KeyValues reader and the achievement
// walks over what it reads.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/steam/achievements.hpp"
#include "core/steam/binary_kv.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed = zf::steam::parse_binary_kv(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed) return 0;
  auto items = zf::steam::read_achievement_definitions(730, *parsed);
  zf::steam::apply_achievement_progress(items, *parsed);
  return 0;
}
