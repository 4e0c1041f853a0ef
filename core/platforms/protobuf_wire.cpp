#include "core/platforms/protobuf_wire.hpp"

#include <cstring>

namespace zf::platforms {

std::optional<std::uint64_t> WireReader::varint() {
  std::uint64_t value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (rest_.empty()) return std::nullopt;
    const auto byte = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
  // A tenth byte with its continuation bit set: longer than any varint.
  return std::nullopt;
}

std::optional<WireField> WireReader::next() {
  if (failed_ || rest_.empty()) return std::nullopt;
  const auto fail = [this]() -> std::optional<WireField> {
    failed_ = true;
    rest_ = {};
    return std::nullopt;
  };
  const auto key = varint();
  if (!key) return fail();
  const std::uint64_t number = *key >> 3;
  if (number == 0 || number > 0x1FFFFFFF) return fail();
  WireField field;
  field.number = static_cast<std::uint32_t>(number);
  switch (*key & 7) {
    case 0: {
      const auto value = varint();
      if (!value) return fail();
      field.type = WireType::Varint;
      field.integer = *value;
      return field;
    }
    case 1:
    case 5: {
      const std::size_t width = (*key & 7) == 1 ? 8 : 4;
      if (rest_.size() < width) return fail();
      unsigned char bytes[8] = {};
      std::memcpy(bytes, rest_.data(), width);
      rest_.remove_prefix(width);
      // Little-endian, whatever this machine's order.
      for (std::size_t i = width; i-- > 0;) field.integer = (field.integer << 8) | bytes[i];
      field.type = width == 8 ? WireType::Fixed64 : WireType::Fixed32;
      return field;
    }
    case 2: {
      const auto length = varint();
      if (!length || *length > rest_.size()) return fail();
      field.type = WireType::Bytes;
      field.bytes = rest_.substr(0, static_cast<std::size_t>(*length));
      rest_.remove_prefix(static_cast<std::size_t>(*length));
      return field;
    }
    default:
      return fail();
  }
}

}  // namespace zf::platforms
