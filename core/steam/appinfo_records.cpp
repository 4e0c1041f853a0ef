#include "core/steam/appinfo_records.hpp"

#include <bit>
#include <cstring>
#include <string>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ZF_APPINFO_SSE2 1
#endif

#include "core/util/utf8.hpp"

namespace zf::steam::appinfo_detail {
namespace {

using Byte = unsigned char;

std::uint32_t load_u32(const Byte* at) {
  std::uint32_t value;
  std::memcpy(&value, at, 4);
  return value;  // the file is little-endian, like every host we build for
}

std::uint64_t load_u64(const Byte* at) {
  std::uint64_t value;
  std::memcpy(&value, at, 8);
  return value;
}

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// The first NUL in [at, end), or null. Texts are mostly short and this runs
// for every one of them, so it stays inline: sixteen bytes at a time where
// SSE2 exists, then eight, then single bytes near the end.
inline const Byte* find_nul(const Byte* at, const Byte* end) {
#ifdef ZF_APPINFO_SSE2
  const __m128i zero = _mm_setzero_si128();
  while (end - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const auto zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
    if (zeros != 0) return at + std::countr_zero(zeros);
    at += 16;
  }
#endif
  while (end - at >= 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    const std::uint64_t zeros = (word - kOnes) & ~word & kHighs;
    if (zeros != 0) return at + (std::countr_zero(zeros) >> 3);
    at += 8;
  }
  for (; at < end; ++at) {
    if (*at == 0) return at;
  }
  return nullptr;
}

bool is_ascii(std::string_view text) {
  const char* at = text.data();
  const char* end = at + text.size();
  std::uint64_t high = 0;
  for (; end - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    high |= word;
  }
  for (; at < end; ++at) high |= static_cast<Byte>(*at);
  return (high & kHighs) == 0;
}

// The text as valid UTF-8. Almost every text is ASCII, which already is: it
// is kept as it stands, and only other texts go through the lossy decoder
// (into `scratch`).
std::optional<std::string_view> valid_text(const std::optional<std::string_view>& bytes, std::string& scratch) {
  if (!bytes || is_ascii(*bytes)) return bytes;
  scratch = utf8_lossy(*bytes);
  return scratch;
}

// Texts seen in one record, still pointing into the window.
struct RecordTexts {
  bool has_common = false;
  std::optional<std::string_view> name;
  std::optional<std::string_view> type;
  std::optional<std::string_view> schinese;
  std::optional<std::string_view> sc_schinese;
  std::optional<std::string_view> localized_schinese;
  std::optional<std::string_view> localized_sc_schinese;
};

// Entry types of binary KeyValues.
enum : Byte {
  kSection = 0,
  kString = 1,
  kInt32 = 2,
  kFloat = 3,
  kPointer = 4,
  kWideString = 5,
  kColor = 6,
  kUint64 = 7,
  kEnd = 8,
  kUint64Alternate = 9,
  // A signed 64-bit integer; the client's caches store values such as
  // time stamps and ids with it.
  kInt64 = 10,
};

// Walks the binary KeyValues of one record. Every read is checked against
// `end_`, the end of the record: a walk that would leave the record fails.
class RecordWalker {
 public:
  RecordWalker(const Byte* begin, const Byte* end, const KeyIndices& keys) : at_(begin), end_(end), keys_(keys) {}

  // Reads the entries of the record's first section, from just after its key
  // index up to its end entry.
  bool walk_top(RecordTexts& texts) {
    for (;;) {
      if (at_ >= end_) return false;
      const Byte type = *at_++;
      if (type == kEnd) return true;
      std::uint32_t key;
      if (!read_key(key)) return false;
      if (type == kSection && key == keys_.common) {
        texts.has_common = true;
        if (!walk_common(texts)) return false;
      } else if (!skip_value(type)) {
        return false;
      }
    }
  }

 private:
  bool read_key(std::uint32_t& key) {
    if (end_ - at_ < 4) return false;
    key = load_u32(at_);
    at_ += 4;
    return true;
  }

  bool read_string(std::string_view& text) {
    const Byte* stop = find_nul(at_, end_);
    if (!stop) return false;
    text = std::string_view(reinterpret_cast<const char*>(at_), static_cast<std::size_t>(stop - at_));
    at_ = stop + 1;
    return true;
  }

  bool walk_common(RecordTexts& texts) {
    for (;;) {
      if (at_ >= end_) return false;
      const Byte type = *at_++;
      if (type == kEnd) return true;
      std::uint32_t key;
      if (!read_key(key)) return false;
      if (type == kString) {
        std::string_view text;
        if (!read_string(text)) return false;
        if (key == keys_.name) {
          texts.name = text;
        } else if (key == keys_.type) {
          texts.type = text;
        } else if (key == keys_.schinese) {
          texts.schinese = text;
        } else if (key == keys_.sc_schinese) {
          if (!texts.sc_schinese) texts.sc_schinese = text;
        }
      } else if (type == kSection && key == keys_.name_localized) {
        if (!walk_localized(texts)) return false;
      } else if (!skip_value(type)) {
        return false;
      }
    }
  }

  // The section of localised names inside "common"; only its two Chinese
  // texts are kept.
  bool walk_localized(RecordTexts& texts) {
    for (;;) {
      if (at_ >= end_) return false;
      const Byte type = *at_++;
      if (type == kEnd) return true;
      std::uint32_t key;
      if (!read_key(key)) return false;
      if (type == kString) {
        std::string_view text;
        if (!read_string(text)) return false;
        if (key == keys_.schinese) {
          texts.localized_schinese = text;
        } else if (key == keys_.sc_schinese) {
          if (!texts.localized_sc_schinese) texts.localized_sc_schinese = text;
        }
      } else if (!skip_value(type)) {
        return false;
      }
    }
  }

  // Skips the value of an entry whose type byte and key were consumed.
  bool skip_value(Byte type) {
    if (type == kString) {
      const Byte* nul = find_nul(at_, end_);
      if (!nul) return false;
      at_ = nul + 1;
      return true;
    }
    if (type == kSection) return skip_section();
    return skip_other(type);
  }

  // Skips a value that is neither a text nor a section.
  bool skip_other(Byte type) {
    const auto left = static_cast<std::size_t>(end_ - at_);
    switch (type) {
      case kInt32:
      case kFloat:
      case kPointer:
      case kColor:
        if (left < 4) return false;
        at_ += 4;
        return true;
      case kUint64:
      case kUint64Alternate:
      case kInt64:
        if (left < 8) return false;
        at_ += 8;
        return true;
      case kWideString:
        return skip_wide_string();
      default:
        return false;
    }
  }

  // A wide string ends after the first pair of zero bytes; when that pair
  // starts at an odd distance from the value's start, the value ends one
  // byte later.
  bool skip_wide_string() {
    const Byte* start = at_;
    const Byte* scan = at_;
    while (end_ - scan >= 2) {
      if (scan[0] == 0 && scan[1] == 0) {
        const bool even = ((scan - start) % 2) == 0;
        const Byte* stop = scan + (even ? 2 : 3);
        if (stop > end_) return false;
        at_ = stop;
        return true;
      }
      ++scan;
    }
    return false;
  }

  // Skips a section whose type byte and key were consumed, up to and
  // including its end entry. Nesting is counted rather than recursed into, so
  // deep nesting costs no stack. Most of every record passes through here,
  // so texts and sections, the common entries, are tested first.
  bool skip_section() {
    std::size_t depth = 1;
    const Byte* at = at_;
    const Byte* const end = end_;
    for (;;) {
      if (at >= end) return false;
      const Byte type = *at;
      if (type == kEnd) {
        ++at;
        if (--depth == 0) break;
        continue;
      }
      if (end - at < 5) return false;
      at += 5;  // the type byte and the key
      if (type == kString) {
        at = find_nul(at, end);
        if (!at) return false;
        ++at;
      } else if (type == kSection) {
        ++depth;
      } else {
        at_ = at;
        if (!skip_other(type)) return false;
        at = at_;
      }
    }
    at_ = at;
    return true;
  }

  const Byte* at_;
  const Byte* end_;
  const KeyIndices& keys_;
};

}  // namespace

std::optional<std::uint64_t> key_table_offset(std::string_view header, std::uint64_t file_size) {
  if (header.size() < kHeaderSize || file_size < kHeaderSize) return std::nullopt;
  const auto* data = reinterpret_cast<const Byte*>(header.data());
  if (load_u32(data) != kAppInfoMagic) return std::nullopt;
  const std::uint64_t offset = load_u64(data + 8);
  if (offset == 0 || offset >= file_size) return std::nullopt;
  return offset;
}

std::optional<KeyIndices> read_key_table(std::string_view table) {
  const auto* data = reinterpret_cast<const Byte*>(table.data());
  const std::size_t size = table.size();
  const std::uint32_t declared = size >= 4 ? load_u32(data) : 0;
  KeyIndices keys;
  std::uint64_t count = 0;
  std::size_t at = size >= 4 ? 4 : size;
  auto assign_first = [](std::uint64_t& slot, std::uint64_t index) {
    if (slot == kNoKey) slot = index;
  };
  while (at < size) {
    const void* nul = std::memchr(data + at, 0, size - at);
    const std::size_t stop = nul ? static_cast<std::size_t>(static_cast<const Byte*>(nul) - data) : size;
    const std::string_view text(reinterpret_cast<const char*>(data + at), stop - at);
    if (text == "common") {
      assign_first(keys.common, count);
    } else if (text == "name") {
      assign_first(keys.name, count);
    } else if (text == "type") {
      assign_first(keys.type, count);
    } else if (text == "schinese") {
      assign_first(keys.schinese, count);
    } else if (text == "sc_schinese") {
      assign_first(keys.sc_schinese, count);
    } else if (text == "name_localized") {
      assign_first(keys.name_localized, count);
    }
    ++count;
    if (!nul) break;
    at = stop + 1;
  }
  if (count != declared) return std::nullopt;
  if (keys.common == kNoKey || keys.name == kNoKey || keys.type == kNoKey) return std::nullopt;
  return keys;
}

namespace {

// A record is its app id, its size (of what follows), 60 bytes of state,
// hashes and change number, then the data.
constexpr std::uint64_t kRecordHead = 8;
constexpr std::uint64_t kRecordFixed = 60;

// Average record size of real files, to guess the app count from the file;
// a rough guess saves most rehashing.
constexpr std::uint64_t kTypicalRecordBytes = 1024;

void read_record(std::uint32_t appid, const Byte* data, const Byte* end, const KeyIndices& keys, AppInfoMap& map) {
  // The data is one section: its type byte and key index come before its entries.
  if (data == end || *data != kSection) return;
  if (end - data < 5) return;
  RecordTexts texts;
  RecordWalker walker(data + 5, end, keys);
  if (!walker.walk_top(texts) || !texts.has_common) return;
  // Real files keep the Chinese name in "common"/"name_localized"; a direct
  // text in "common" still comes first.
  const auto& chinese = texts.schinese             ? texts.schinese
                        : texts.sc_schinese        ? texts.sc_schinese
                        : texts.localized_schinese ? texts.localized_schinese
                                                   : texts.localized_sc_schinese;
  // A later record of the same app replaces the whole entry.
  std::string scratch[3];
  map.assign(appid, valid_text(texts.name, scratch[0]), valid_text(chinese, scratch[1]),
             valid_text(texts.type, scratch[2]));
}

}  // namespace

RecordFramer::RecordFramer(std::uint64_t table_offset) : table_offset_(table_offset) {
  done_ = next_ + kRecordHead + kRecordFixed > table_offset_;
}

std::size_t RecordFramer::frame(std::string_view window, const KeyIndices* keys, AppInfoMap* map) {
  const auto* base = reinterpret_cast<const Byte*>(window.data());
  const std::uint64_t size = window.size();
  std::uint64_t at = 0;  // in the window
  while (!done_) {
    if (size - at < kRecordHead) {
      wanted_ = kRecordHead;
      break;
    }
    const std::uint32_t appid = load_u32(base + at);
    const std::uint32_t record_size = load_u32(base + at + 4);
    const std::uint64_t record_end = next_ + kRecordHead + record_size;
    if (appid == 0 || record_size < kRecordFixed || record_end > table_offset_) {
      done_ = true;
      break;
    }
    if (size - at < kRecordHead + record_size) {
      wanted_ = kRecordHead + record_size;
      break;
    }
    if (keys && map) read_record(appid, base + at + kRecordHead + kRecordFixed, base + at + kRecordHead + record_size, *keys, *map);
    at += kRecordHead + record_size;
    next_ = record_end;
    done_ = next_ + kRecordHead + kRecordFixed > table_offset_;
  }
  return static_cast<std::size_t>(at);
}

void reserve_for_records(AppInfoMap& map, std::uint64_t table_offset) {
  // About 40 bytes of kept texts per record; the readers shrink the map when
  // they are done.
  const auto records = static_cast<std::size_t>(table_offset / kTypicalRecordBytes);
  map.reserve(records, records * 40);
}

void read_records(std::string_view records, const KeyIndices& keys, AppInfoMap& map) {
  const auto* base = reinterpret_cast<const Byte*>(records.data());
  const std::uint64_t size = records.size();
  std::uint64_t at = 0;
  // The framer has checked every header; only the bounds are checked again.
  while (size - at >= kRecordHead + kRecordFixed) {
    const std::uint32_t appid = load_u32(base + at);
    const std::uint32_t record_size = load_u32(base + at + 4);
    if (record_size < kRecordFixed || size - at - kRecordHead < record_size) break;
    const Byte* data = base + at + kRecordHead + kRecordFixed;
    read_record(appid, data, base + at + kRecordHead + record_size, keys, map);
    at += kRecordHead + record_size;
  }
}

}  // namespace zf::steam::appinfo_detail
