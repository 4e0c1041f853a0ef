#pragma once
// The bytes of appinfo.vdf's records as the readers beside this file see
// them (appinfo_keys.cpp, appinfo_facts.cpp, appinfo_records.cpp): unaligned
// little-endian loads, the NUL and ASCII scans every text goes through, the
// entry types of binary KeyValues, and the numbers the reader gives the keys
// it looks for. Everything here is pure and inline, and reads only inside the
// bounds it is given. Not for use outside these files.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ZF_APPINFO_SSE2 1
#endif

#include "core/steam/appinfo_records.hpp"

namespace zf::steam::appinfo_detail {

using Byte = unsigned char;

inline std::uint32_t load_u32(const Byte* at) {
  std::uint32_t value;
  std::memcpy(&value, at, 4);
  return value;  // the file is little-endian, like every host we build for
}

inline std::uint64_t load_u64(const Byte* at) {
  std::uint64_t value;
  std::memcpy(&value, at, 8);
  return value;
}

inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighs = 0x8080808080808080ull;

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

inline bool is_ascii(std::string_view text) {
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

// A decimal number of at most 32 bits; none for anything else.
inline std::optional<std::uint32_t> decimal(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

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

// The keys the reader looks for, in the order of their numbers in the layouts
// with keys written out; "category_<id>" keys follow as kWantedKeys + id.
inline constexpr std::string_view kWantedKeys[] = {
    "common",    "name",      "type",       "schinese",           "sc_schinese",           "name_localized",
    "associations", "genres", "category",   "supported_languages", "supported",            "full_audio",
    "subtitles", "steam_release_date", "original_release_date", "review_score", "review_percentage",
    "steam_deck_compatibility"};
inline constexpr std::uint32_t kWantedCount = std::size(kWantedKeys);
inline constexpr std::uint32_t kInlineFeatureLimit = 4096;
inline constexpr std::uint32_t kOtherKey = 0xFFFFFFFFu;

// The feature id of a key "category_<id>" (1 to 65535); 0 for other keys.
inline std::uint16_t feature_of_key_text(std::string_view text) {
  constexpr std::string_view kPrefix = "category_";
  if (!text.starts_with(kPrefix)) return 0;
  const auto id = decimal(text.substr(kPrefix.size()));
  return id && *id <= UINT16_MAX ? static_cast<std::uint16_t>(*id) : 0;
}

// Bit n is set when a wanted key is n bytes long: most keys of a table are
// told apart by their length alone.
inline constexpr std::uint32_t kWantedLengths = [] {
  std::uint32_t lengths = 0;
  for (const auto key : kWantedKeys) lengths |= std::uint32_t{1} << key.size();
  return lengths;
}();
static_assert(std::ranges::all_of(kWantedKeys, [](std::string_view key) { return key.size() < 32; }),
              "every wanted key's length has its bit in kWantedLengths");

// The number of a wanted key (its place in kWantedKeys); kOtherKey for
// other texts.
inline std::uint32_t wanted_key_number(std::string_view text) {
  if (text.size() < 32 && (kWantedLengths >> text.size() & 1) != 0) {
    for (std::uint32_t i = 0; i < kWantedCount; ++i) {
      if (text.size() == kWantedKeys[i].size() && text.front() == kWantedKeys[i].front() && text == kWantedKeys[i]) {
        return i;
      }
    }
  }
  return kOtherKey;
}

inline std::uint32_t inline_key_number(std::string_view text) {
  if (const std::uint32_t wanted = wanted_key_number(text); wanted != kOtherKey) return wanted;
  const std::uint16_t feature = feature_of_key_text(text);
  return feature != 0 && feature < kInlineFeatureLimit ? kWantedCount + feature : kOtherKey;
}

// Reads one framed record of `appid` (its data, after the fixed bytes, up to
// `end`) into `map` when it has a "common" section (appinfo_facts.cpp). A
// record that cannot be walked leaves `map` as it was.
void read_record(std::uint32_t appid, const Byte* data, const Byte* end, const KeyIndices& keys, AppInfoMap& map);

}  // namespace zf::steam::appinfo_detail
