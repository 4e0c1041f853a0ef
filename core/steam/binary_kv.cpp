/*
 * Turns a binary KeyValues stream into a tree of nodes with UTF-8 text. parse_binary_kv runs
 * scan_binary_kv, which reports entries in file order, and TreeBuilder adds each one to the
 * innermost open section. The builder relies on balanced begin and end events, which the scanner
 * keeps even when damage halts it. Wide texts go through decode_utf16le, keys and other texts
 * through utf8_lossy.
 */
#include "core/steam/binary_kv.hpp"

#include "core/util/utf8.hpp"

namespace zf::steam {
namespace {

// Appends one code point as UTF-8.
void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Builds the tree from the scan's events, decoding keys and texts.
class TreeBuilder {
 public:
  // The first section is the root: its key is dropped and its children go to root_. For later ones
  // the pointer is taken only once the node is in its parent, since it must point at the stored
  // section and not at a temporary.
  void begin_section(std::string_view key) {
    if (open_.empty()) {
      open_.push_back(&root_);
      return;
    }
    BinKvSection& parent = *open_.back();
    parent.push_back(BinKvNode{utf8_lossy(key), BinKvSection{}});
    open_.push_back(&std::get<BinKvSection>(parent.back().value));
  }
  void end_section() { open_.pop_back(); }
  void text(std::string_view key, std::string_view bytes) { add(key, utf8_lossy(bytes)); }
  void wide_text(std::string_view key, std::string_view units) { add(key, decode_utf16le(units)); }
  void integer(std::string_view key, std::int64_t value) { add(key, value); }
  void other(std::string_view key) { add(key, BinKvOther{}); }

  BinKvSection take() { return std::move(root_); }

 private:
  template <class Value>
  void add(std::string_view key, Value value) {
    open_.back()->push_back(BinKvNode{utf8_lossy(key), std::move(value)});
  }

  BinKvSection root_;
  // The sections being read, innermost last. Only the innermost one grows, so
  // pointers to the enclosing ones stay valid.
  std::vector<BinKvSection*> open_;
};

}  // namespace

std::string decode_utf16le(std::string_view units) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(units.data());
  // Counts whole units only; an odd byte at the end is ignored.
  const std::size_t count = units.size() / 2;
  std::string out;
  out.reserve(count);
  auto unit_at = [&](std::size_t i) -> char16_t {
    return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  };
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t unit = unit_at(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
      const char16_t low = unit_at(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // In hex, D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600. The extra ++i passes the low
        // half, which would otherwise be read again as unpaired.
        append_utf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, unit);
    }
  }
  while (!out.empty() && out.back() == '\0') out.pop_back();
  return out;
}

Expected<BinKvSection, CommandError> parse_binary_kv(std::string_view bytes) {
  TreeBuilder tree;
  // The scan fails only before its first event, so no partly built tree is dropped here.
  if (!scan_binary_kv(bytes, tree)) {
    return make_unexpected(CommandError{"parse_failed", std::string(kBinKvRootNotSection)});
  }
  return tree.take();
}

}  // namespace zf::steam
