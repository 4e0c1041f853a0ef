#include "core/steam/binary_kv.hpp"

#include <cstring>
#include <optional>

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

std::string decode_utf16(const unsigned char* units, std::size_t count) {
  std::string out;
  out.reserve(count);
  auto unit_at = [&](std::size_t i) -> char16_t {
    return static_cast<char16_t>(units[2 * i] | (units[2 * i + 1] << 8));
  };
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t unit = unit_at(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
      const char16_t low = unit_at(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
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

class Reader {
 public:
  explicit Reader(std::string_view bytes)
      : at_(reinterpret_cast<const unsigned char*>(bytes.data())), end_(at_ + bytes.size()) {}

  // One entry at `depth`; none when it cannot be read (or is an end entry,
  // which `ended` tells apart).
  std::optional<BinKvNode> entry(std::size_t depth, bool& ended) {
    ended = false;
    if (depth > kBinKvMaxDepth || at_ >= end_) return std::nullopt;
    const unsigned char type = *at_++;
    if (type == 8) {
      ended = true;
      return std::nullopt;
    }
    BinKvNode node;
    if (!read_text(node.key)) return std::nullopt;
    switch (type) {
      case 0: {
        BinKvSection children;
        read_children(children, depth + 1);
        node.value = std::move(children);
        return node;
      }
      case 1: {
        std::string text;
        if (!read_text(text)) return std::nullopt;
        node.value = std::move(text);
        return node;
      }
      case 2: {
        if (end_ - at_ < 4) return std::nullopt;
        std::int32_t value;
        std::memcpy(&value, at_, 4);
        at_ += 4;
        node.value = static_cast<std::int64_t>(value);
        return node;
      }
      case 3:
      case 6:
        if (end_ - at_ < 4) return std::nullopt;
        at_ += 4;
        node.value = BinKvOther{};
        return node;
      case 5: {
        if (end_ - at_ < 4) return std::nullopt;
        std::uint32_t count;
        std::memcpy(&count, at_, 4);
        at_ += 4;
        if (static_cast<std::uint64_t>(count) * 2 > static_cast<std::uint64_t>(end_ - at_)) return std::nullopt;
        node.value = decode_utf16(at_, count);
        at_ += static_cast<std::size_t>(count) * 2;
        return node;
      }
      case 7: {
        if (end_ - at_ < 8) return std::nullopt;
        std::uint64_t value;
        std::memcpy(&value, at_, 8);
        at_ += 8;
        node.value = static_cast<std::int64_t>(value);
        return node;
      }
      default:
        return std::nullopt;
    }
  }

 private:
  // Reads children until an end entry. A child that cannot be read stops the
  // whole reading: this section and every enclosing one end at that point.
  void read_children(BinKvSection& children, std::size_t depth) {
    while (!halted_) {
      bool ended = false;
      auto child = entry(depth, ended);
      if (ended) return;
      if (!child) {
        halted_ = true;
        return;
      }
      children.push_back(std::move(*child));
    }
  }

  bool read_text(std::string& text) {
    const void* nul = std::memchr(at_, 0, static_cast<std::size_t>(end_ - at_));
    if (!nul) return false;
    const auto* stop = static_cast<const unsigned char*>(nul);
    text = utf8_lossy(std::string_view(reinterpret_cast<const char*>(at_), static_cast<std::size_t>(stop - at_)));
    at_ = stop + 1;
    return true;
  }

  const unsigned char* at_;
  const unsigned char* end_;
  bool halted_ = false;
};

}  // namespace

Expected<BinKvSection, CommandError> parse_binary_kv(std::string_view bytes) {
  Reader reader(bytes);
  bool ended = false;
  auto root = reader.entry(0, ended);
  if (!root || !root->section()) {
    return make_unexpected(CommandError{"parse_failed", std::string(kBinKvRootNotSection)});
  }
  return std::move(std::get<BinKvSection>(root->value));
}

}  // namespace zf::steam
