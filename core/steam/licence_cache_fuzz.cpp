// Feeds arbitrary bytes to the licence cache reader: once masked for a fixed
// account, and once as they are with a CRC made to hold, so that the
// protobuf reader sees every input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/steam/licence_cache.hpp"
#include "core/util/crc32.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::uint32_t kAccount = 87654321;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)zf::steam::parse_licence_cache(bytes, kAccount);
  std::string plain(bytes);
  const std::uint32_t crc = zf::crc32(plain);
  char sum[4];
  std::memcpy(sum, &crc, 4);
  plain.append(sum, 4);
  (void)zf::steam::parse_licence_cache(zf::steam::mask_licence_cache(plain, kAccount), kAccount);
  return 0;
}
