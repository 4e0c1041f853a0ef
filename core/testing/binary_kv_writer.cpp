/*
 * Builds trees of KeyValues entries and flattens them into the binary format. The kv_ functions
 * normalise each value into an entry, with numbers held as raw bits in one 64-bit field.
 * append_binary_kv then walks the tree and writes type byte, key and value for each entry, leaving
 * the form of the key to the KeyWriter. Raw entries bypass all of this and are copied as they are.
 */
#include "core/testing/binary_kv_writer.hpp"

#include <cstring>

namespace zf::testing {
namespace {

BinKvEntry scalar(BinKvEntry::Kind kind, std::string key, std::uint64_t number) {
  BinKvEntry entry;
  entry.kind = kind;
  entry.key = std::move(key);
  entry.number = number;
  return entry;
}

char type_byte(BinKvEntry::Kind kind) {
  switch (kind) {
    case BinKvEntry::Kind::Section: return 0;
    case BinKvEntry::Kind::String: return 1;
    case BinKvEntry::Kind::Int32: return 2;
    case BinKvEntry::Kind::Float: return 3;
    case BinKvEntry::Kind::Pointer: return 4;
    case BinKvEntry::Kind::WideString: return 5;
    case BinKvEntry::Kind::Color: return 6;
    case BinKvEntry::Kind::Uint64: return 7;
    case BinKvEntry::Kind::Int64: return 10;
    // Raw has no type byte; append_binary_kv handles it before asking for one.
    case BinKvEntry::Kind::Raw: break;
  }
  return 0;
}

}  // namespace

void append_u32(std::string& out, std::uint32_t value) {
  // Shifting makes the byte order independent of the host: 0x07564429 is written as 29 44 56 07.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void append_u64(std::string& out, std::uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

BinKvEntry kv_section(std::string key, std::vector<BinKvEntry> children) {
  BinKvEntry entry;
  entry.kind = BinKvEntry::Kind::Section;
  entry.key = std::move(key);
  entry.children = std::move(children);
  return entry;
}

BinKvEntry kv_open_section(std::string key, std::vector<BinKvEntry> children) {
  BinKvEntry entry = kv_section(std::move(key), std::move(children));
  entry.closed = false;
  return entry;
}

BinKvEntry kv_string(std::string key, std::string text) {
  BinKvEntry entry;
  entry.kind = BinKvEntry::Kind::String;
  entry.key = std::move(key);
  entry.text = std::move(text);
  return entry;
}

BinKvEntry kv_int32(std::string key, std::int32_t value) {
  // Going through the unsigned 32-bit type stops sign extension, so -1 is stored as
  // 0x00000000FFFFFFFF.
  return scalar(BinKvEntry::Kind::Int32, std::move(key), static_cast<std::uint32_t>(value));
}

BinKvEntry kv_float(std::string key, float value) {
  std::uint32_t bits;
  // Copies the bit pattern instead of converting the value: 1.0f becomes 0x3F800000, not 1.
  std::memcpy(&bits, &value, 4);
  return scalar(BinKvEntry::Kind::Float, std::move(key), bits);
}

BinKvEntry kv_pointer(std::string key, std::uint32_t value) {
  return scalar(BinKvEntry::Kind::Pointer, std::move(key), value);
}

BinKvEntry kv_color(std::string key, std::uint32_t value) {
  return scalar(BinKvEntry::Kind::Color, std::move(key), value);
}

BinKvEntry kv_uint64(std::string key, std::uint64_t value) {
  return scalar(BinKvEntry::Kind::Uint64, std::move(key), value);
}

BinKvEntry kv_int64(std::string key, std::int64_t value) {
  return scalar(BinKvEntry::Kind::Int64, std::move(key), static_cast<std::uint64_t>(value));
}

BinKvEntry kv_wide_string(std::string key, std::u16string units) {
  BinKvEntry entry;
  entry.kind = BinKvEntry::Kind::WideString;
  entry.key = std::move(key);
  // Low byte first, so U+661F gives 1F 66. A surrogate pair stays two units and counts as two.
  for (const char16_t unit : units) {
    entry.text += static_cast<char>(unit & 0xFF);
    entry.text += static_cast<char>(unit >> 8);
  }
  return entry;
}

BinKvEntry kv_raw(std::string bytes) {
  BinKvEntry entry;
  entry.kind = BinKvEntry::Kind::Raw;
  entry.text = std::move(bytes);
  return entry;
}

BinKvEntry kv_nested(std::string key, std::size_t depth, std::vector<BinKvEntry> innermost) {
  // Builds from the inside out. This first section is made unconditionally, so depths 0 and 1 give
  // the same result, and the key is copied because each level needs it again.
  BinKvEntry entry = kv_section(key, std::move(innermost));
  for (std::size_t level = 1; level < depth; ++level) {
    // Moved in, not listed in braces: an initializer list would copy the
    // whole subtree at every level.
    BinKvEntry outer = kv_section(key, {});
    outer.children.push_back(std::move(entry));
    entry = std::move(outer);
  }
  return entry;
}

void InlineKeys::write_key(std::string& out, const std::string& key) {
  out += key;
  out += '\0';
}

void append_binary_kv(std::string& out, const std::vector<BinKvEntry>& entries, KeyWriter& keys) {
  // An explicit stack keeps deeply nested fixtures off the call stack.
  struct Frame {
    const std::vector<BinKvEntry>* entries;
    std::size_t next;
    bool closed;
  };
  // The top-level list is a frame marked as not closed, so no end byte follows it; callers that
  // want one add a raw entry.
  std::vector<Frame> stack{{&entries, 0, false}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.entries->size()) {
      // Reached once a section's children are used up. A section "cache" holding the int32 "crc" =
      // 1 comes out as 00, "cache" NUL, 02, "crc" NUL, 01 00 00 00, 08.
      if (frame.closed) out += '\x08';
      stack.pop_back();
      continue;
    }
    // Advance the index before pushing a child frame: the push may reallocate the stack and leave
    // `frame` dangling. `entry` stays valid because it lives in the tree, not on the stack.
    const BinKvEntry& entry = (*frame.entries)[frame.next++];
    if (entry.kind == BinKvEntry::Kind::Raw) {
      out += entry.text;
      continue;
    }
    out += type_byte(entry.kind);
    keys.write_key(out, entry.key);
    switch (entry.kind) {
      case BinKvEntry::Kind::Section:
        stack.push_back(Frame{&entry.children, 0, entry.closed});
        break;
      case BinKvEntry::Kind::String:
        out += entry.text;
        out += '\0';
        break;
      case BinKvEntry::Kind::WideString:
        // The count is in 16-bit units, half the byte length, and no terminator follows the units.
        append_u32(out, static_cast<std::uint32_t>(entry.text.size() / 2));
        out += entry.text;
        break;
      case BinKvEntry::Kind::Int32:
      case BinKvEntry::Kind::Float:
      case BinKvEntry::Kind::Pointer:
      case BinKvEntry::Kind::Color:
        // The upper half of the number is dropped here; the 32-bit builders leave it zero.
        append_u32(out, static_cast<std::uint32_t>(entry.number));
        break;
      case BinKvEntry::Kind::Uint64:
      case BinKvEntry::Kind::Int64:
        append_u64(out, entry.number);
        break;
      case BinKvEntry::Kind::Raw:
        break;
    }
  }
}

std::string write_binary_kv(const std::vector<BinKvEntry>& entries) {
  std::string out;
  InlineKeys keys;
  append_binary_kv(out, entries, keys);
  return out;
}

}  // namespace zf::testing
