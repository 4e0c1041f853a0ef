#pragma once
// Reading the client's text KeyValues files, and the lenient lookups every
// reader of them uses.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/steam/vdf.hpp"

namespace zf::steam {

// Reads and parses a text KeyValues file; none when it is missing, unreadable,
// not UTF-8 or does not parse. A leading byte-order mark is skipped: the client
// writes none, but files edited by other tools sometimes carry one.
std::optional<KvDocument> read_kv_file(const std::filesystem::path& path);

// Key lookups: exact first, then ignoring ASCII case, since the client spells
// keys differently across versions ("Playtime"/"playtime"). A null value has
// no children.
const KvValue* kv_get(const KvObject& object, std::string_view key);
const KvValue* kv_get(const KvValue* value, std::string_view key);

// The unsigned number a string value holds; none for objects, absent values
// and text that is not a number of that width.
std::optional<std::uint64_t> kv_number(const KvValue* value, UintWidth width);

// The text of a string value; none when absent, an object or empty.
std::optional<std::string> kv_nonempty_text(const KvValue* value);

}  // namespace zf::steam
