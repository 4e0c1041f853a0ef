#pragma once
// A reader of the protocol-buffer wire format, for the one small message
// Battle.net keeps on disk: each field of a message as its number, wire type
// and value, never reading past the end. Groups (wire types 3 and 4, long
// deprecated) are refused.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zf::platforms {

enum class WireType : std::uint8_t { Varint = 0, Fixed64 = 1, Bytes = 2, Fixed32 = 5 };

struct WireField {
  std::uint32_t number = 0;
  WireType type = WireType::Varint;
  std::uint64_t integer = 0;  // Varint, Fixed64 and Fixed32 values
  std::string_view bytes;     // Bytes values (a string or a nested message)
};

// The fields of one message in order. next() gives the next field, or none at
// the end of the message and on malformed input, after which failed() tells
// which it was. The bytes must outlive the reader and its fields.
class WireReader {
 public:
  explicit WireReader(std::string_view message) : rest_(message) {}

  std::optional<WireField> next();
  bool failed() const { return failed_; }

 private:
  std::optional<std::uint64_t> varint();

  std::string_view rest_;
  bool failed_ = false;
};

}  // namespace zf::platforms
