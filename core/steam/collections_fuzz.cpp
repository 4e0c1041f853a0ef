// Feeds arbitrary text to the collections reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/steam/collections.hpp"

// The input need not be valid UTF-8 or JSON. Serialising every result as well exercises loosely
// converted ids and nested filters on their way out.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto collections = zf::steam::parse_collections(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& collection : collections) (void)zf::to_json_text(zf::steam::to_json(collection));
  return 0;
}
