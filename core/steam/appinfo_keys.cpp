// The header of appinfo.vdf and the key string table of layout 0x29: where
// the records are, and which table index each wanted key has. The layouts
// with keys written out (0x27, 0x28) get fixed key numbers instead.
#include <cstring>
#include <optional>
#include <string_view>

#include "core/steam/appinfo_format.hpp"
#include "core/steam/appinfo_records.hpp"

namespace zf::steam::appinfo_detail {
namespace {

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
    const std::uint32_t wanted = wanted_key_number(text);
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
}  // namespace zf::steam::appinfo_detail
