// The facts kept per app, decoded from one record's binary KeyValues: names,
// type, companies, genres, features, dates, reviews, Steam Deck state and
// Chinese support. The walk reads only inside the record and gives up on the
// whole record at the first entry that would leave it; texts point into the
// record until AppInfoMap::assign copies them.
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/steam/appinfo_format.hpp"
#include "core/steam/appinfo_records.hpp"
#include "core/util/utf8.hpp"

namespace zf::steam::appinfo_detail {
namespace {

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

bool is_true(std::string_view text) { return text == "1" || text == "true"; }

std::string_view trim_ascii_space(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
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

}  // namespace

void read_record(std::uint32_t appid, const Byte* data, const Byte* end, const KeyIndices& keys, AppInfoMap& map) {
  if (keys.inline_keys) {
    read_record_as<true>(appid, data, end, keys, map);
  } else {
    read_record_as<false>(appid, data, end, keys, map);
  }
}

}  // namespace zf::steam::appinfo_detail
