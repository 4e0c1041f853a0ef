#pragma once
// Protocol-buffer wire text for tests and benchmarks: the encodings the
// launchers' files use, written the way protobuf_wire.hpp reads them.
#include <cstdint>
#include <string>
#include <string_view>

namespace zf::platforms::testing {

// A base-128 varint, low groups first.
inline std::string varint(std::uint64_t value) {
  std::string out;
  do {
    const auto low = static_cast<char>(value & 0x7F);
    value >>= 7;
    out += static_cast<char>(low | (value != 0 ? 0x80 : 0));
  } while (value != 0);
  return out;
}

// A length-delimited field (wire type 2): a string, bytes or a message.
inline std::string bytes_field(std::uint32_t number, std::string_view value) {
  return varint(number << 3 | 2) + varint(value.size()) + std::string(value);
}

// A varint field (wire type 0).
inline std::string varint_field(std::uint32_t number, std::uint64_t value) { return varint(number << 3) + varint(value); }

}  // namespace zf::platforms::testing
