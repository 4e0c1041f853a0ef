#pragma once
// The layouts of appinfo.vdf, for the reader in appinfo.cpp: a header (magic,
// universe and, in 0x29, the offset of the key table), the app records, and
// in 0x29 the key string table at the end. The records can be taken a window
// at a time, so a large file never has to be held whole in memory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/steam/appinfo.hpp"

namespace zf::steam::appinfo_detail {

// The longest header (0x29); 0x27 and 0x28 have the first 8 bytes only.
inline constexpr std::size_t kHeaderSize = 16;

// How much of the records is read and walked at a time: large enough that
// read calls are few, small enough that a window is still in the
// processor's cache when it is walked.
inline constexpr std::size_t kWindowBytes = 256 * 1024;

// A key index that no key of the file can have, for keys absent from the table.
inline constexpr std::uint64_t kNoKey = UINT64_MAX;

// The table indices of the keys the reader looks for, found once per file so
// that the records compare integers, never strings. In the layouts with keys
// written out, the reader gives each wanted key a number of its own
// (inline_key_indices) and compares those the same way.
struct KeyIndices {
  std::uint64_t common = kNoKey;
  std::uint64_t name = kNoKey;
  std::uint64_t type = kNoKey;
  std::uint64_t schinese = kNoKey;
  std::uint64_t sc_schinese = kNoKey;
  std::uint64_t name_localized = kNoKey;
  std::uint64_t associations = kNoKey;
  std::uint64_t genres = kNoKey;
  std::uint64_t category = kNoKey;
  std::uint64_t supported_languages = kNoKey;
  std::uint64_t supported = kNoKey;
  std::uint64_t full_audio = kNoKey;
  std::uint64_t subtitles = kNoKey;
  std::uint64_t steam_release_date = kNoKey;
  std::uint64_t original_release_date = kNoKey;
  std::uint64_t review_score = kNoKey;
  std::uint64_t review_percentage = kNoKey;
  std::uint64_t steam_deck_compatibility = kNoKey;
  // The feature id of each key "category_<id>", by key index; 0 for others.
  std::vector<std::uint16_t> feature_of_key;
  // Keys are NUL-terminated texts (0x27, 0x28) rather than table indices.
  bool inline_keys = false;
  // Bytes of state, hashes and change number after a record's size field.
  std::uint32_t record_fixed = 60;
};

// Where a file's records are, from its first bytes (kHeaderSize, or all of a
// shorter file).
struct AppInfoLayout {
  std::uint32_t magic = 0;
  std::uint64_t records_begin = kHeaderSize;
  // The key table's offset in 0x29 files, else the file's size.
  std::uint64_t records_end = 0;
  bool has_key_table() const { return magic == kAppInfoMagic; }
};

// The layout of a file of `file_size` bytes. None when the magic is not one of
// the three layouts read, or the key table's offset points outside the file.
std::optional<AppInfoLayout> app_info_layout(std::string_view header, std::uint64_t file_size);

// Finds the wanted keys in the key table (the bytes from the table offset to
// the end of the file). None when the string count does not match or a
// required key is missing.
std::optional<KeyIndices> read_key_table(std::string_view table);

// The key numbers of the layouts with keys written out.
KeyIndices inline_key_indices(std::uint32_t magic);

// Finds the records between the header and the key table from their headers
// alone, a window of the file at a time. Each window must start at
// next_offset() and hold at least bytes_wanted() bytes.
class RecordFramer {
 public:
  RecordFramer(std::uint64_t begin, std::uint64_t end, std::uint32_t record_fixed);

  // The length of the whole records at the start of `window`; the next
  // window starts after them. With `keys` and `map`, also reads each record
  // as soon as it is framed, while its header is still in the cache (see
  // read_records).
  std::size_t frame(std::string_view window, const KeyIndices* keys = nullptr, AppInfoMap* map = nullptr);

  // True once the records have ended (end marker, key table reached or a
  // record header that cannot be right).
  bool done() const { return done_; }
  std::uint64_t next_offset() const { return next_; }
  // The bytes from next_offset() the next window needs to make progress:
  // the record header, or the whole record once its size is known. Never
  // reaches past the key table.
  std::uint64_t bytes_wanted() const { return wanted_; }

 private:
  const std::uint64_t table_offset_;  // where the records end
  const std::uint32_t record_fixed_;
  std::uint64_t next_;
  std::uint64_t wanted_ = 8;
  bool done_ = false;
};

// Sizes `map` for `record_bytes` bytes of records.
void reserve_for_records(AppInfoMap& map, std::uint64_t record_bytes);

// Puts every app of `records` (whole records, as framed) that has a "common"
// section into `map`; a later record of an app replaces an earlier one.
void read_records(std::string_view records, const KeyIndices& keys, AppInfoMap& map);

// Reads the file at `path` window by window (appinfo_file.cpp). Gives the
// same map as parse_app_info of the whole file; `window_bytes` only sets how
// much is read at a time. An unreadable file gives an empty map.
AppInfoMap read_app_info_file(const std::filesystem::path& path, std::size_t window_bytes);

}  // namespace zf::steam::appinfo_detail
