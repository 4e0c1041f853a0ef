#pragma once
// Writers of the launchers' binary files, for what makes such files (the
// readers' tests and benchmarks, the demo machine): protocol-buffer wire
// text as Battle.net's product.db uses it (written the way protobuf_wire.hpp
// reads it) and the Xbox app's ".GamingRoot". The readers never use them.
// Header-only.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zf::platforms::writers {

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

// One ProductInstall of Battle.net's product.db as the agent writes it: uid,
// product code, the settings (install path, region, language), the cached
// state (installed and playable flags, version, a second state block) and a
// field the reader skips. The file is bytes_field(1, ...) of each install.
inline std::string battlenet_install(std::string_view uid, std::string_view code, std::string_view path,
                                     bool installed) {
  const std::string settings = bytes_field(1, path) + bytes_field(2, "EU") + bytes_field(3, "zhCN");
  const std::string base = varint_field(1, installed ? 1 : 0) + varint_field(2, installed ? 1 : 0) +
                           bytes_field(7, "1.2.3.4567");
  const std::string state = bytes_field(1, base) + bytes_field(2, "backfill");
  return bytes_field(1, uid) + bytes_field(2, code) + bytes_field(3, settings) + bytes_field(4, state) +
         varint_field(5, 42);
}

// A ".GamingRoot" file naming `folders`: "RGBX", a u32 count, then each name
// in UTF-16LE ending in NUL.
inline std::string gaming_root(std::initializer_list<std::u16string_view> folders) {
  std::string bytes = "RGBX";
  const auto put_u32 = [&bytes](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  };
  put_u32(static_cast<std::uint32_t>(folders.size()));
  for (const std::u16string_view folder : folders) {
    for (const char16_t unit : folder) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
    bytes += std::string(2, '\0');
  }
  return bytes;
}

}  // namespace zf::platforms::writers
