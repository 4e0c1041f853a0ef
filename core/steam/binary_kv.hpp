#pragma once
// Binary KeyValues as the Steam client writes its achievement caches: entries
// of a type byte, a NUL-terminated key and a value. A pure reader.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/util/command_error.hpp"
#include "core/util/result.hpp"

namespace zf::steam {

struct BinKvNode;
using BinKvSection = std::vector<BinKvNode>;

// A 4-byte value whose content is not kept (a float or a colour).
struct BinKvOther {
  bool operator==(const BinKvOther&) const = default;
};

struct BinKvNode {
  std::string key;
  std::variant<std::string, std::int64_t, BinKvOther, BinKvSection> value;

  const std::string* text() const { return std::get_if<std::string>(&value); }
  const std::int64_t* integer() const { return std::get_if<std::int64_t>(&value); }
  const BinKvSection* section() const { return std::get_if<BinKvSection>(&value); }
  bool operator==(const BinKvNode&) const = default;
};

// Deepest nesting read; sections below it end where the limit is met.
inline constexpr std::size_t kBinKvMaxDepth = 128;

inline constexpr std::string_view kBinKvRootNotSection = "成就缓存解析失败（根节点不是容器）";

// Reports the entries of a stream in file order, with the same reading rules
// as parse_binary_kv, without building a tree. `events` receives, with keys and
// texts as the stream's raw bytes (not yet decoded):
//   begin_section(key), end_section(),
//   text(key, bytes)            type 1
//   wide_text(key, units)       type 5, the UTF-16LE bytes of its units
//   integer(key, value)         types 2 and 7
//   other(key)                  types 3 and 6
// The first event opens the top-level section and the last one closes it;
// returns false, reporting nothing, when the stream does not start with a
// readable section entry.
template <class Events>
bool scan_binary_kv(std::string_view bytes, Events& events);

// The same, and `whole` tells whether every section ended at an end entry of
// its own (false: damage or the stream's end cut the reading short).
template <class Events>
bool scan_binary_kv(std::string_view bytes, Events& events, bool& whole);

// UTF-16LE bytes as UTF-8, unpaired surrogates replaced by U+FFFD and trailing
// NUL characters removed.
std::string decode_utf16le(std::string_view units);

// Reads the stream's first entry, which must be a section, and returns its
// children (its own key is dropped; bytes after it are ignored). Damage inside
// a section - a truncated entry, an unreadable type, nesting past the limit -
// ends that section and every enclosing one there, keeping what was read.
// Fails with code "parse_failed" when the first entry cannot be read or is not
// a section.
Expected<BinKvSection, CommandError> parse_binary_kv(std::string_view bytes);

namespace detail {

template <class Events>
class BinKvScanner {
 public:
  BinKvScanner(std::string_view bytes, Events& events)
      : at_(bytes.data()), end_(bytes.data() + bytes.size()), events_(events) {}

  bool top_level() {
    if (at_ >= end_ || *at_ != 0) return false;
    ++at_;
    std::string_view key;
    if (!read_text(key)) return false;
    events_.begin_section(key);
    read_children(1);
    events_.end_section();
    return true;
  }

  bool halted() const { return halted_; }

 private:
  enum class Entry { Read, Ended, Unreadable };

  // One entry at `depth`: reported when read whole (a section as soon as its
  // key is read), else Unreadable; Ended for an end byte.
  Entry entry(std::size_t depth) {
    if (depth > kBinKvMaxDepth || at_ >= end_) return Entry::Unreadable;
    const auto type = static_cast<unsigned char>(*at_++);
    if (type == 8) return Entry::Ended;
    std::string_view key;
    if (!read_text(key)) return Entry::Unreadable;
    switch (type) {
      case 0:
        events_.begin_section(key);
        read_children(depth + 1);
        events_.end_section();
        return Entry::Read;
      case 1: {
        std::string_view text;
        if (!read_text(text)) return Entry::Unreadable;
        events_.text(key, text);
        return Entry::Read;
      }
      case 2: {
        std::int32_t value;
        if (!read_fixed(&value, 4)) return Entry::Unreadable;
        events_.integer(key, value);
        return Entry::Read;
      }
      case 3:
      case 6:
        if (end_ - at_ < 4) return Entry::Unreadable;
        at_ += 4;
        events_.other(key);
        return Entry::Read;
      case 5: {
        std::uint32_t count;
        if (!read_fixed(&count, 4)) return Entry::Unreadable;
        if (static_cast<std::uint64_t>(count) * 2 > static_cast<std::uint64_t>(end_ - at_)) return Entry::Unreadable;
        events_.wide_text(key, std::string_view(at_, static_cast<std::size_t>(count) * 2));
        at_ += static_cast<std::size_t>(count) * 2;
        return Entry::Read;
      }
      case 7: {
        std::uint64_t value;
        if (!read_fixed(&value, 8)) return Entry::Unreadable;
        events_.integer(key, static_cast<std::int64_t>(value));
        return Entry::Read;
      }
      default:
        return Entry::Unreadable;
    }
  }

  // Children until an end entry. A child that cannot be read stops the whole
  // reading: this section and every enclosing one end at that point.
  void read_children(std::size_t depth) {
    while (!halted_) {
      const Entry child = entry(depth);
      if (child == Entry::Ended) return;
      if (child == Entry::Unreadable) halted_ = true;
    }
  }

  bool read_text(std::string_view& text) {
    const void* nul = std::memchr(at_, 0, static_cast<std::size_t>(end_ - at_));
    if (!nul) return false;
    const auto* stop = static_cast<const char*>(nul);
    text = std::string_view(at_, static_cast<std::size_t>(stop - at_));
    at_ = stop + 1;
    return true;
  }

  bool read_fixed(void* value, std::size_t size) {
    if (static_cast<std::size_t>(end_ - at_) < size) return false;
    std::memcpy(value, at_, size);  // little-endian, as the stream stores it
    at_ += size;
    return true;
  }

  const char* at_;
  const char* end_;
  Events& events_;
  bool halted_ = false;
};

}  // namespace detail

template <class Events>
bool scan_binary_kv(std::string_view bytes, Events& events) {
  return detail::BinKvScanner<Events>(bytes, events).top_level();
}

template <class Events>
bool scan_binary_kv(std::string_view bytes, Events& events, bool& whole) {
  detail::BinKvScanner<Events> scanner(bytes, events);
  const bool read = scanner.top_level();
  whole = read && !scanner.halted();
  return read;
}

}  // namespace zf::steam
