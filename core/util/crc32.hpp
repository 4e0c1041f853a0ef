#pragma once
// CRC-32 with the IEEE polynomial, as zlib and PNG compute it.
#include <cstdint>
#include <string_view>

namespace zf {

// The CRC-32 of `bytes`, continuing from `crc` (0 for a fresh sum).
std::uint32_t crc32(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace zf
