#pragma once
// Writes binary KeyValues from a tree described in a few lines of test code,
// so a fixture shows exactly the bytes a case needs:
//
//   write_binary_kv({kv_section("cache", {kv_int32("crc", 1), kv_raw("\x04")})})
//
// Keys are written NUL-terminated (the achievement caches) or as indices into
// a string table (the app-information cache, see appinfo_writer.hpp).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zf::testing {

struct BinKvEntry {
  enum class Kind { Section, String, Int32, Float, Pointer, WideString, Color, Uint64, Int64, Raw };
  Kind kind = Kind::Raw;
  std::string key;
  std::string text;       // String; the UTF-16LE units of WideString; the bytes of Raw
  std::uint64_t number = 0;  // Int32, Float (bit pattern), Pointer, Color, Uint64, Int64
  std::vector<BinKvEntry> children;  // Section
  bool closed = true;                // Section: write its end byte
};

BinKvEntry kv_section(std::string key, std::vector<BinKvEntry> children);
// A section without its end byte: the stream simply stops inside it.
BinKvEntry kv_open_section(std::string key, std::vector<BinKvEntry> children);
BinKvEntry kv_string(std::string key, std::string text);
BinKvEntry kv_int32(std::string key, std::int32_t value);
BinKvEntry kv_float(std::string key, float value);
BinKvEntry kv_pointer(std::string key, std::uint32_t value);
BinKvEntry kv_color(std::string key, std::uint32_t value);
BinKvEntry kv_uint64(std::string key, std::uint64_t value);
BinKvEntry kv_int64(std::string key, std::int64_t value);
// A wide string of type 5 as the achievement caches store it: a 32-bit count
// of 16-bit units, then the units.
BinKvEntry kv_wide_string(std::string key, std::u16string units);
// Bytes written as they are, in place of an entry (damage, unknown types).
BinKvEntry kv_raw(std::string bytes);
// `depth` sections nested in one another, the innermost holding `innermost`.
BinKvEntry kv_nested(std::string key, std::size_t depth, std::vector<BinKvEntry> innermost = {});

// How keys are stored.
class KeyWriter {
 public:
  virtual ~KeyWriter() = default;
  virtual void write_key(std::string& out, const std::string& key) = 0;
};

// NUL-terminated key texts.
class InlineKeys final : public KeyWriter {
 public:
  void write_key(std::string& out, const std::string& key) override;
};

// Appends the bytes of `entries` to `out`.
void append_binary_kv(std::string& out, const std::vector<BinKvEntry>& entries, KeyWriter& keys);

// The stream of `entries` with NUL-terminated keys (no final end byte added).
std::string write_binary_kv(const std::vector<BinKvEntry>& entries);

// Little-endian integers.
void append_u32(std::string& out, std::uint32_t value);
void append_u64(std::string& out, std::uint64_t value);

}  // namespace zf::testing
