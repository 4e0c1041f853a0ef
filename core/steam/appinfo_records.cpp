#include "core/steam/appinfo_records.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <cstring>
#include <memory>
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

// Bounds of the lists kept per app; real apps have a few of each.
constexpr std::size_t kMaxGenres = 16;
constexpr std::size_t kMaxFeatures = 64;
constexpr std::size_t kMaxCompanies = 16;

template <class T, std::size_t N>
struct SmallList {
  std::array<T, N> items{};
  std::size_t size = 0;
  void push(const T& item) {
    if (size < N) items[size++] = item;
  }
  std::span<const T> view() const { return std::span<const T>(items.data(), size); }
};

// Texts and facts seen in one record, the texts still pointing into the window.
struct RecordTexts {
  bool has_common = false;
  std::optional<std::string_view> name;
  std::optional<std::string_view> type;
  std::optional<std::string_view> schinese;
  std::optional<std::string_view> sc_schinese;
  std::optional<std::string_view> localized_schinese;
  std::optional<std::string_view> localized_sc_schinese;
  SmallList<std::uint16_t, kMaxGenres> genres;
  SmallList<std::uint16_t, kMaxFeatures> features;
  SmallList<std::string_view, kMaxCompanies> developers;
  SmallList<std::string_view, kMaxCompanies> publishers;
  std::optional<std::uint32_t> steam_release_date;
  std::optional<std::uint32_t> original_release_date;
  std::optional<std::uint32_t> review_score;
  std::optional<std::uint32_t> review_percentage;
  std::uint8_t deck = 0;
  std::uint8_t chinese = 0;
};

// A decimal number of at most 32 bits; none for anything else.
std::optional<std::uint32_t> decimal(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

bool is_true(std::string_view text) { return text == "1" || text == "true"; }

std::string_view trim_ascii_space(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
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
constexpr std::string_view kWantedKeys[] = {
    "common",    "name",      "type",       "schinese",           "sc_schinese",           "name_localized",
    "associations", "genres", "category",   "supported_languages", "supported",            "full_audio",
    "subtitles", "steam_release_date", "original_release_date", "review_score", "review_percentage",
    "steam_deck_compatibility"};
constexpr std::uint32_t kWantedCount = std::size(kWantedKeys);
constexpr std::uint32_t kInlineFeatureLimit = 4096;
constexpr std::uint32_t kOtherKey = 0xFFFFFFFFu;

// The feature id of a key "category_<id>" (1 to 65535); 0 for other keys.
std::uint16_t feature_of_key_text(std::string_view text) {
  constexpr std::string_view kPrefix = "category_";
  if (!text.starts_with(kPrefix)) return 0;
  const auto id = decimal(text.substr(kPrefix.size()));
  return id && *id <= UINT16_MAX ? static_cast<std::uint16_t>(*id) : 0;
}

// Bit n is set when a wanted key is n bytes long: most keys of a table are
// told apart by their length alone.
constexpr std::uint32_t kWantedLengths = [] {
  std::uint32_t lengths = 0;
  for (const auto key : kWantedKeys) lengths |= std::uint32_t{1} << key.size();
  return lengths;
}();
static_assert(std::ranges::all_of(kWantedKeys, [](std::string_view key) { return key.size() < 32; }),
              "every wanted key's length has its bit in kWantedLengths");

std::uint32_t inline_key_number(std::string_view text) {
  if (text.size() < 32 && (kWantedLengths >> text.size() & 1) != 0) {
    for (std::uint32_t i = 0; i < kWantedCount; ++i) {
      if (text == kWantedKeys[i]) return i;
    }
  }
  const std::uint16_t feature = feature_of_key_text(text);
  return feature != 0 && feature < kInlineFeatureLimit ? kWantedCount + feature : kOtherKey;
}

// The slot of KeyIndices for the n-th wanted key.
std::uint64_t& wanted_slot(KeyIndices& keys, std::uint32_t n) {
  std::uint64_t* const slots[] = {&keys.common, &keys.name, &keys.type, &keys.schinese, &keys.sc_schinese,
                                  &keys.name_localized, &keys.associations, &keys.genres, &keys.category,
                                  &keys.supported_languages, &keys.supported, &keys.full_audio, &keys.subtitles,
                                  &keys.steam_release_date, &keys.original_release_date, &keys.review_score,
                                  &keys.review_percentage, &keys.steam_deck_compatibility};
  static_assert(std::size(slots) == kWantedCount);
  return *slots[n];
}

// Walks the binary KeyValues of one record. Every read is checked against
// `end_`, the end of the record: a walk that would leave the record fails.
// Keys are table indices, or with kInlineKeys NUL-terminated texts given the
// numbers of inline_key_indices.
template <bool kInlineKeys>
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
    if constexpr (kInlineKeys) {
      std::string_view text;
      if (!read_string(text)) return false;
      key = inline_key_number(text);
      return true;
    } else {
      if (end_ - at_ < 4) return false;
      key = load_u32(at_);
      at_ += 4;
      return true;
    }
  }

  std::uint16_t feature_of(std::uint32_t key) const {
    return key < keys_.feature_of_key.size() ? keys_.feature_of_key[key] : 0;
  }

  // The number an entry of type `type` holds: a decimal text or a 32-bit
  // integer. False when the value cannot be read; `number` is none for other
  // types (skipped) and texts that are not numbers.
  bool read_number(Byte type, std::optional<std::uint32_t>& number) {
    number.reset();
    if (type == kString) {
      std::string_view text;
      if (!read_string(text)) return false;
      number = decimal(text);
      return true;
    }
    if (type == kInt32) {
      if (end_ - at_ < 4) return false;
      number = load_u32(at_);
      at_ += 4;
      return true;
    }
    return skip_value(type);
  }

  // A flag: a text "1" or "true", or a nonzero integer.
  bool read_flag(Byte type, bool& flag) {
    if (type == kString) {
      std::string_view text;
      if (!read_string(text)) return false;
      flag = is_true(text);
      return true;
    }
    std::optional<std::uint32_t> number;
    if (!read_number(type, number)) return false;
    flag = number.value_or(0) != 0;
    return true;
  }

  // Reads entries of the current section up to its end entry, handing each
  // one's type and key to `entry`, which must consume its value.
  template <class Entry>
  bool each_entry(Entry&& entry) {
    for (;;) {
      if (at_ >= end_) return false;
      const Byte type = *at_++;
      if (type == kEnd) return true;
      std::uint32_t key;
      if (!read_key(key)) return false;
      if (!entry(type, key)) return false;
    }
  }

  // "associations": sections with a "type" (developer, publisher, franchise)
  // and a "name".
  bool walk_associations(RecordTexts& texts) {
    return each_entry([&](Byte type, std::uint32_t) {
      if (type != kSection) return skip_value(type);
      std::optional<std::string_view> kind, company;
      const bool read = each_entry([&](Byte inner, std::uint32_t key) {
        if (inner != kString || (key != keys_.type && key != keys_.name)) return skip_value(inner);
        std::string_view text;
        if (!read_string(text)) return false;
        (key == keys_.type ? kind : company) = text;
        return true;
      });
      if (!read) return false;
      if (company) company = trim_ascii_space(*company);
      if (company && !company->empty()) {
        if (kind == "developer") texts.developers.push(*company);
        if (kind == "publisher") texts.publishers.push(*company);
      }
      return true;
    });
  }

  // "genres": genre ids as the values.
  bool walk_genres(RecordTexts& texts) {
    return each_entry([&](Byte type, std::uint32_t) {
      std::optional<std::uint32_t> id;
      if (!read_number(type, id)) return false;
      if (id && *id <= UINT16_MAX) texts.genres.push(static_cast<std::uint16_t>(*id));
      return true;
    });
  }

  // "category": "category_<id>" set for each feature.
  bool walk_features(RecordTexts& texts) {
    return each_entry([&](Byte type, std::uint32_t key) {
      bool set = false;
      if (!read_flag(type, set)) return false;
      if (set && feature_of(key) != 0) texts.features.push(feature_of(key));
      return true;
    });
  }

  // "supported_languages": a section per language; of Simplified Chinese its
  // interface ("supported"), "full_audio" and "subtitles".
  bool walk_languages(RecordTexts& texts) {
    return each_entry([&](Byte type, std::uint32_t key) {
      if (type != kSection) return skip_value(type);
      texts.chinese |= kLanguagesListed;
      if (key != keys_.schinese) return skip_section();
      return each_entry([&](Byte inner, std::uint32_t part) {
        std::uint8_t bit = 0;
        if (part == keys_.supported) bit = kChineseInterface;
        if (part == keys_.full_audio) bit = kChineseAudio;
        if (part == keys_.subtitles) bit = kChineseSubtitles;
        if (bit == 0) return skip_value(inner);
        bool set = false;
        if (!read_flag(inner, set)) return false;
        if (set) texts.chinese |= bit;
        return true;
      });
    });
  }

  // "steam_deck_compatibility": its "category" is the state.
  bool walk_deck(RecordTexts& texts) {
    return each_entry([&](Byte type, std::uint32_t key) {
      if (key != keys_.category) return skip_value(type);
      std::optional<std::uint32_t> state;
      if (!read_number(type, state)) return false;
      if (state && *state <= 3) texts.deck = static_cast<std::uint8_t>(*state);
      return true;
    });
  }

  // The numbers of "common" that are kept.
  std::optional<std::uint32_t>* number_slot(std::uint32_t key, RecordTexts& texts) {
    if (key == keys_.steam_release_date) return &texts.steam_release_date;
    if (key == keys_.original_release_date) return &texts.original_release_date;
    if (key == keys_.review_score) return &texts.review_score;
    if (key == keys_.review_percentage) return &texts.review_percentage;
    return nullptr;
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
      if (type != kSection) {
        if (auto* slot = number_slot(key, texts)) {
          if (!read_number(type, *slot)) return false;
          continue;
        }
      }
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
      } else if (type == kSection) {
        bool read = true;
        if (key == keys_.name_localized) {
          read = walk_localized(texts);
        } else if (key == keys_.associations) {
          read = walk_associations(texts);
        } else if (key == keys_.genres) {
          read = walk_genres(texts);
        } else if (key == keys_.category) {
          read = walk_features(texts);
        } else if (key == keys_.supported_languages) {
          read = walk_languages(texts);
        } else if (key == keys_.steam_deck_compatibility) {
          read = walk_deck(texts);
        } else {
          read = skip_section();
        }
        if (!read) return false;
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
      if constexpr (kInlineKeys) {
        at = find_nul(at + 1, end);  // the type byte and the key
        if (!at) return false;
        ++at;
      } else {
        if (end - at < 5) return false;
        at += 5;  // the type byte and the key
      }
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

std::optional<AppInfoLayout> app_info_layout(std::string_view header, std::uint64_t file_size) {
  if (header.size() < 8 || file_size < 8) return std::nullopt;
  const auto* data = reinterpret_cast<const Byte*>(header.data());
  AppInfoLayout layout;
  layout.magic = load_u32(data);
  if (layout.magic == kAppInfoMagic27 || layout.magic == kAppInfoMagic28) {
    layout.records_begin = 8;
    layout.records_end = file_size;
    return layout;
  }
  if (layout.magic != kAppInfoMagic || header.size() < kHeaderSize || file_size < kHeaderSize) return std::nullopt;
  const std::uint64_t offset = load_u64(data + 8);
  if (offset == 0 || offset >= file_size) return std::nullopt;
  layout.records_begin = kHeaderSize;
  layout.records_end = offset;
  return layout;
}

std::optional<KeyIndices> read_key_table(std::string_view table) {
  const auto* data = reinterpret_cast<const Byte*>(table.data());
  const std::size_t size = table.size();
  const std::uint32_t declared = size >= 4 ? load_u32(data) : 0;
  KeyIndices keys;
  std::uint64_t count = 0;
  std::size_t at = size >= 4 ? 4 : size;
  while (at < size) {
    const void* nul = std::memchr(data + at, 0, size - at);
    const std::size_t stop = nul ? static_cast<std::size_t>(static_cast<const Byte*>(nul) - data) : size;
    const std::string_view text(reinterpret_cast<const char*>(data + at), stop - at);
    const std::uint32_t wanted = inline_key_number(text);
    if (wanted < kWantedCount) {
      std::uint64_t& slot = wanted_slot(keys, wanted);
      if (slot == kNoKey) slot = count;  // the first of repeated texts
    } else if (const std::uint16_t feature = feature_of_key_text(text); feature != 0 && count <= UINT32_MAX) {
      if (keys.feature_of_key.size() <= count) keys.feature_of_key.resize(count + 1, 0);
      keys.feature_of_key[count] = feature;
    }
    ++count;
    if (!nul) break;
    at = stop + 1;
  }
  if (count != declared) return std::nullopt;
  if (keys.common == kNoKey || keys.name == kNoKey || keys.type == kNoKey) return std::nullopt;
  return keys;
}

KeyIndices inline_key_indices(std::uint32_t magic) {
  KeyIndices keys;
  for (std::uint32_t i = 0; i < kWantedCount; ++i) wanted_slot(keys, i) = i;
  keys.feature_of_key.assign(kWantedCount + kInlineFeatureLimit, 0);
  for (std::uint32_t id = 1; id < kInlineFeatureLimit; ++id) keys.feature_of_key[kWantedCount + id] = static_cast<std::uint16_t>(id);
  keys.inline_keys = true;
  keys.record_fixed = magic == kAppInfoMagic27 ? 40 : 60;
  return keys;
}

namespace {

// A record is its app id, its size (of what follows), then 40 (0x27) or 60
// bytes of state, hashes and change number, then the data.
constexpr std::uint64_t kRecordHead = 8;

// Average record size of real files, to guess the app count from the file;
// a rough guess saves most rehashing.
constexpr std::uint64_t kTypicalRecordBytes = 1024;

// `bytes` as valid UTF-8 in `scratch`, or as it stands when it already is.
std::string_view valid_name(std::string_view bytes, std::string& scratch) {
  if (is_ascii(bytes) || is_valid_utf8(bytes)) return bytes;
  scratch = utf8_lossy(bytes);
  return scratch;
}

template <bool kInlineKeys>
void read_record_as(std::uint32_t appid, const Byte* data, const Byte* end, const KeyIndices& keys, AppInfoMap& map) {
  // The data is one section: its type byte and key come before its entries.
  if (data == end || *data != kSection) return;
  const Byte* entries = nullptr;
  if constexpr (kInlineKeys) {
    const Byte* nul = find_nul(data + 1, end);
    if (!nul) return;
    entries = nul + 1;
  } else {
    if (end - data < 5) return;
    entries = data + 5;
  }
  RecordTexts texts;
  RecordWalker<kInlineKeys> walker(entries, end, keys);
  if (!walker.walk_top(texts) || !texts.has_common) return;
  // Real files keep the Chinese name in "common"/"name_localized"; a direct
  // text in "common" still comes first.
  const auto& chinese = texts.schinese             ? texts.schinese
                        : texts.sc_schinese        ? texts.sc_schinese
                        : texts.localized_schinese ? texts.localized_schinese
                                                   : texts.localized_sc_schinese;
  AppFactsView facts;
  facts.genres = texts.genres.view();
  facts.features = texts.features.view();
  // Company names are the one list of texts; only a name that is not UTF-8
  // needs a copy.
  // The copies are made only for such a name: almost no record has one, and
  // every record would otherwise pay for building and freeing them.
  std::unique_ptr<std::array<std::string, 2 * kMaxCompanies>> company_scratch;
  std::array<std::string_view, 2 * kMaxCompanies> companies;
  std::size_t used = 0;
  const auto keep_company = [&](std::string_view name) {
    if (is_ascii(name) || is_valid_utf8(name)) {
      companies[used++] = name;
      return;
    }
    if (!company_scratch) company_scratch = std::make_unique<std::array<std::string, 2 * kMaxCompanies>>();
    companies[used] = valid_name(name, (*company_scratch)[used]);
    ++used;
  };
  for (const auto name : texts.developers.view()) keep_company(name);
  const std::size_t developer_count = used;
  for (const auto name : texts.publishers.view()) keep_company(name);
  facts.developers = std::span<const std::string_view>(companies.data(), developer_count);
  facts.publishers = std::span<const std::string_view>(companies.data() + developer_count, used - developer_count);
  facts.steam_release_date = texts.steam_release_date.value_or(0);
  facts.original_release_date = texts.original_release_date.value_or(0);
  if (texts.review_percentage && texts.review_score.value_or(0) != 0) {
    facts.review_percent = static_cast<std::uint8_t>(std::min<std::uint32_t>(*texts.review_percentage, 100));
  }
  facts.deck = texts.deck;
  facts.chinese = texts.chinese;
  // A later record of the same app replaces the whole entry.
  std::string scratch[3];
  map.assign(appid, valid_text(texts.name, scratch[0]), valid_text(chinese, scratch[1]),
             valid_text(texts.type, scratch[2]), facts);
}

void read_record(std::uint32_t appid, const Byte* data, const Byte* end, const KeyIndices& keys, AppInfoMap& map) {
  if (keys.inline_keys) {
    read_record_as<true>(appid, data, end, keys, map);
  } else {
    read_record_as<false>(appid, data, end, keys, map);
  }
}

}  // namespace

RecordFramer::RecordFramer(std::uint64_t begin, std::uint64_t end, std::uint32_t record_fixed)
    : table_offset_(end), record_fixed_(record_fixed), next_(begin) {
  done_ = next_ + kRecordHead + record_fixed_ > table_offset_;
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
    if (appid == 0 || record_size < record_fixed_ || record_end > table_offset_) {
      done_ = true;
      break;
    }
    if (size - at < kRecordHead + record_size) {
      wanted_ = kRecordHead + record_size;
      break;
    }
    if (keys && map) {
      read_record(appid, base + at + kRecordHead + record_fixed_, base + at + kRecordHead + record_size, *keys, *map);
    }
    at += kRecordHead + record_size;
    next_ = record_end;
    done_ = next_ + kRecordHead + record_fixed_ > table_offset_;
  }
  return static_cast<std::size_t>(at);
}

void reserve_for_records(AppInfoMap& map, std::uint64_t record_bytes) {
  // About 64 bytes of kept texts (names, types, companies) and 12 ids per
  // record; parse_app_info shrinks the map when it is done, the file reader
  // leaves the unwritten room as it is.
  const auto records = static_cast<std::size_t>(record_bytes / kTypicalRecordBytes);
  map.reserve(records, records * 64, records * 12);
}

void read_records(std::string_view records, const KeyIndices& keys, AppInfoMap& map) {
  const auto* base = reinterpret_cast<const Byte*>(records.data());
  const std::uint64_t size = records.size();
  const std::uint64_t fixed = keys.record_fixed;
  std::uint64_t at = 0;
  // The framer has checked every header; only the bounds are checked again.
  while (size - at >= kRecordHead + fixed) {
    const std::uint32_t appid = load_u32(base + at);
    const std::uint32_t record_size = load_u32(base + at + 4);
    if (record_size < fixed || size - at - kRecordHead < record_size) break;
    const Byte* data = base + at + kRecordHead + fixed;
    read_record(appid, data, base + at + kRecordHead + record_size, keys, map);
    at += kRecordHead + record_size;
  }
}

}  // namespace zf::steam::appinfo_detail
