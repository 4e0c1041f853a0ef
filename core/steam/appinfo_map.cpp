#include <algorithm>
#include <stdexcept>

#include "core/steam/appinfo.hpp"

namespace zf::steam {
namespace {

// Fibonacci hashing spreads the mostly consecutive app ids over the index.
std::size_t hash_of(std::uint32_t appid) { return static_cast<std::size_t>(appid * 0x9E3779B97F4A7C15ull >> 17); }

}  // namespace

void AppInfoMap::reserve(std::size_t apps, std::size_t text_bytes, std::size_t ids) {
  rows_.reserve(apps);
  texts_.reserve(text_bytes);
  ids_.reserve(ids);
  std::size_t wanted = 16;
  while (wanted < apps * 2) wanted *= 2;
  if (wanted > slots_.size()) rehash(wanted);
}

std::size_t AppInfoMap::slot_of(std::uint32_t appid) const {
  // Linear probing; the index is never more than half full, so a free slot
  // ends every search.
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash_of(appid) & mask;
  while (slots_[slot] != 0 && rows_[slots_[slot] - 1].appid != appid) slot = (slot + 1) & mask;
  return slot;
}

void AppInfoMap::rehash(std::size_t slot_count) {
  slots_.assign(slot_count, 0);
  for (std::size_t row = 0; row < rows_.size(); ++row) slots_[slot_of(rows_[row].appid)] = static_cast<std::uint32_t>(row + 1);
}

AppInfoMap::Text AppInfoMap::keep(std::optional<std::string_view> text) {
  // Offsets are 32-bit: a text that would end past 4 GiB of texts is left out
  // rather than stored where its offset cannot reach.
  if (!text || texts_.size() + text->size() >= kAbsent) return Text{};
  const Text kept{static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(text->size())};
  texts_.append(*text);
  return kept;
}

AppInfoMap::Text AppInfoMap::keep_joined(std::span<const std::string_view> names) {
  if (names.empty()) return Text{};
  std::size_t length = names.size() - 1;
  for (const auto name : names) length += name.size();
  if (texts_.size() + length >= kAbsent) return Text{};
  const Text kept{static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(length)};
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) texts_ += '\0';
    texts_.append(names[i]);
  }
  return kept;
}

AppInfoMap::Row& AppInfoMap::row_of(std::uint32_t appid) {
  if ((rows_.size() + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
  const std::size_t slot = slot_of(appid);
  if (slots_[slot] == 0) {
    rows_.push_back(Row{});
    rows_.back().appid = appid;
    slots_[slot] = static_cast<std::uint32_t>(rows_.size());
  }
  return rows_[slots_[slot] - 1];
}

void AppInfoMap::keep_ids(Row& row, std::span<const std::uint16_t> genre_ids,
                          std::span<const std::uint16_t> feature_ids) {
  const std::size_t genres = std::min<std::size_t>(genre_ids.size(), 255);
  const std::size_t features = std::min<std::size_t>(feature_ids.size(), 255);
  row.ids = static_cast<std::uint32_t>(ids_.size());
  row.genre_count = static_cast<std::uint8_t>(genres);
  row.feature_count = static_cast<std::uint8_t>(features);
  ids_.insert(ids_.end(), genre_ids.begin(), genre_ids.begin() + static_cast<std::ptrdiff_t>(genres));
  ids_.insert(ids_.end(), feature_ids.begin(), feature_ids.begin() + static_cast<std::ptrdiff_t>(features));
}

void AppInfoMap::assign(std::uint32_t appid, std::optional<std::string_view> name,
                        std::optional<std::string_view> name_zh, std::optional<std::string_view> app_type,
                        const AppFactsView& facts) {
  // A replaced entry's old texts stay unused in the buffer; replacing is rare.
  Row& row = row_of(appid);
  row.name = keep(name);
  row.name_zh = keep(name_zh);
  row.app_type = keep(app_type);
  row.developers = keep_joined(facts.developers);
  row.publishers = keep_joined(facts.publishers);
  keep_ids(row, facts.genres, facts.features);
  row.steam_release_date = facts.steam_release_date;
  row.original_release_date = facts.original_release_date;
  row.review_percent = facts.review_percent ? std::min<std::uint8_t>(*facts.review_percent, 100) : kNoReview;
  row.deck = facts.deck;
  row.chinese = facts.chinese;
}

void AppInfoMap::assign_all(const AppInfoMap& other) {
  const std::size_t text_base = texts_.size();
  const std::size_t id_base = ids_.size();
  if (text_base + other.texts_.size() < kAbsent && id_base + other.ids_.size() <= UINT32_MAX) {
    // The usual case: both buffers are appended whole and each row is
    // copied with its offsets moved, the texts and ids they point to being
    // the same. Texts of rows that `other` replaced come along unused.
    texts_.append(other.texts_);
    ids_.insert(ids_.end(), other.ids_.begin(), other.ids_.end());
    const auto moved = [text_base](Text text) {
      if (text.length != kAbsent) text.offset += static_cast<std::uint32_t>(text_base);
      return text;
    };
    for (const Row& from : other.rows_) {
      Row& row = row_of(from.appid);
      row = from;
      row.name = moved(from.name);
      row.name_zh = moved(from.name_zh);
      row.app_type = moved(from.app_type);
      row.developers = moved(from.developers);
      row.publishers = moved(from.publishers);
      row.ids = from.ids + static_cast<std::uint32_t>(id_base);
    }
    return;
  }
  for (const Row& from : other.rows_) {
    // `other` is never this map's own, so its rows stay put while rows are added here.
    Row& row = row_of(from.appid);
    row.name = keep(other.view(from.name));
    row.name_zh = keep(other.view(from.name_zh));
    row.app_type = keep(other.view(from.app_type));
    // The joined lists are copied as they stand: the same text keep_joined made.
    row.developers = keep(other.view(from.developers));
    row.publishers = keep(other.view(from.publishers));
    const std::span<const std::uint16_t> ids(other.ids_);
    keep_ids(row, ids.subspan(from.ids, from.genre_count), ids.subspan(from.ids + from.genre_count, from.feature_count));
    row.steam_release_date = from.steam_release_date;
    row.original_release_date = from.original_release_date;
    row.review_percent = from.review_percent;
    row.deck = from.deck;
    row.chinese = from.chinese;
  }
}

void AppInfoMap::clear() {
  rows_.clear();
  texts_.clear();
  ids_.clear();
  std::fill(slots_.begin(), slots_.end(), 0);
}

namespace {

// Shrinking copies the whole array into fresh memory; it is worth it only
// when more than an eighth of the room is unused.
template <typename Array>
void shrink_if_worth_it(Array& array) {
  if (array.capacity() - array.size() > array.capacity() / 8) array.shrink_to_fit();
}

}  // namespace

void AppInfoMap::shrink_to_fit() {
  shrink_if_worth_it(rows_);
  shrink_if_worth_it(texts_);
  shrink_if_worth_it(ids_);
}

std::optional<std::string_view> AppInfoMap::view(Text text) const {
  if (text.length == kAbsent) return std::nullopt;
  return std::string_view(texts_).substr(text.offset, text.length);
}

AppInfoView AppInfoMap::view(const Row& row) const {
  AppInfoView out{view(row.name), view(row.name_zh), view(row.app_type)};
  const std::span<const std::uint16_t> ids(ids_);
  out.genres = ids.subspan(row.ids, row.genre_count);
  out.features = ids.subspan(row.ids + row.genre_count, row.feature_count);
  out.developers = view(row.developers).value_or(std::string_view());
  out.publishers = view(row.publishers).value_or(std::string_view());
  out.steam_release_date = row.steam_release_date;
  out.original_release_date = row.original_release_date;
  if (row.review_percent != kNoReview) out.review_percent = row.review_percent;
  out.deck = row.deck;
  out.chinese = row.chinese;
  return out;
}

std::optional<AppInfoView> AppInfoMap::find(std::uint32_t appid) const {
  if (slots_.empty()) return std::nullopt;
  const std::uint32_t found = slots_[slot_of(appid)];
  if (found == 0) return std::nullopt;
  return view(rows_[found - 1]);
}

void AppInfoMap::prefetch(std::uint32_t appid) const {
  if (!slots_.empty()) __builtin_prefetch(&slots_[hash_of(appid) & (slots_.size() - 1)]);
}

namespace {

std::optional<std::string> copy_of(std::optional<std::string_view> text) {
  return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
}

std::vector<std::string> names_of(std::string_view joined) {
  std::vector<std::string> names;
  for_each_joined(joined, [&](std::string_view name) { names.emplace_back(name); });
  return names;
}

AppInfoEntry entry_of(const AppInfoView& view) {
  AppInfoEntry entry{copy_of(view.name), copy_of(view.name_zh), copy_of(view.app_type)};
  entry.genres.assign(view.genres.begin(), view.genres.end());
  entry.features.assign(view.features.begin(), view.features.end());
  entry.developers = names_of(view.developers);
  entry.publishers = names_of(view.publishers);
  entry.steam_release_date = view.steam_release_date;
  entry.original_release_date = view.original_release_date;
  entry.review_percent = view.review_percent;
  entry.deck = view.deck;
  entry.chinese = view.chinese;
  return entry;
}

}  // namespace

AppInfoEntry AppInfoMap::at(std::uint32_t appid) const {
  const auto found = find(appid);
  if (!found) throw std::out_of_range("app not in the app-information map");
  return entry_of(*found);
}

AppInfoMap::const_iterator::value_type AppInfoMap::const_iterator::operator*() const {
  const Row& row = map_->rows_[row_];
  return {row.appid, entry_of(map_->view(row))};
}

bool operator==(const AppInfoMap& a, const AppInfoMap& b) {
  if (a.size() != b.size()) return false;
  for (const auto& row : a.rows_) {
    const auto other = b.find(row.appid);
    if (!other) return false;
    if (entry_of(a.view(row)) != entry_of(*other)) return false;
  }
  return true;
}

}  // namespace zf::steam
