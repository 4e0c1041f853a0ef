#pragma once
// Binary KeyValues as the Steam client writes its achievement caches: entries
// of a type byte, a NUL-terminated key and a value. A pure reader.
#include <cstdint>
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

// Reads the stream's first entry, which must be a section, and returns its
// children (its own key is dropped; bytes after it are ignored). Damage inside
// a section - a truncated entry, an unreadable type, nesting past the limit -
// ends that section and every enclosing one there, keeping what was read.
// Fails with code "parse_failed" when the first entry cannot be read or is not
// a section.
Expected<BinKvSection, CommandError> parse_binary_kv(std::string_view bytes);

}  // namespace zf::steam
