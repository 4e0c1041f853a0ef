// parse_kv on arbitrary bytes: must return a tree or an error, never crash,
// recurse without bound or read outside the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/steam/vdf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = zf::steam::parse_kv(std::string(text));
  if (parsed) {
    for (const auto& node : *parsed) (void)zf::steam::kv_child_loose(node.value, "apps");
  } else if (parsed.error().offset > size + 1) {
    __builtin_trap();
  }
  (void)zf::steam::kv_parse_uint(text, zf::steam::UintWidth::Bits64);
  return 0;
}
