#pragma once
// The user's Steam collections from the per-account cloud-storage file
// "config/cloudstorage/cloud-storage-namespace-1.json" under "userdata". The
// file is written by the client's page code, so values are read with the
// loose conversions of a scripting language (a number written as text counts
// as a number, and so on).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/command_error.hpp"
#include "core/util/json.hpp"
#include "core/util/result.hpp"

namespace zf::steam {

struct SteamCollection {
  std::string id;
  std::string name;
  bool native = true;
  bool dynamic = false;
  std::vector<std::uint64_t> appids;
  std::uint64_t removed = 0;
  std::uint64_t updated_at = 0;
  Json filter_spec;  // null when absent
  bool operator==(const SteamCollection&) const = default;
};

inline constexpr std::string_view kCollectionsRootNotFoundDetail = "未找到 Steam 根目录，读不到分类文件";

// A value as text: strings as they are, numbers as their digits, arrays
// joined with ",", objects as "[object Object]".
std::string loose_text(const Json& value);

// A value as a number: numbers as they are, texts read as decimal numbers
// after trimming (empty text is 0), null and false 0, true 1, an array of one
// element as that element; none for anything else.
std::optional<double> loose_number(const Json& value);

// The collections of one cloud-storage file's text, newest first; empty when
// the text is not a JSON array. A collection without members is kept only
// when it is dynamic (its members come from its filter).
std::vector<SteamCollection> parse_collections(std::string_view text);

// The collections of the account under "userdata" whose collections file was
// written last among those with any (the file's own time), or with `account`
// that account's only. Fails with code "read_failed" when "userdata" cannot
// be listed.
Expected<std::vector<SteamCollection>, CommandError> read_collections(const std::filesystem::path& steam_root,
                                                                      std::optional<std::uint32_t> account = std::nullopt);

Json to_json(const SteamCollection& collection);

}  // namespace zf::steam
