#pragma once
// The binary app-information cache the Steam client keeps in
// "appcache/appinfo.vdf", in its three layouts of one KeyValues tree per app:
// 0x27 (since 2017), 0x28 (2022, a SHA-1 of the tree per record) and 0x29
// (2024, keys as indices into a string table at the end). The older sectioned
// layouts are not read. From every app's "common" section this reader takes
// the name, the Simplified-Chinese name and the app type, and the facts the
// store shows: genres, features, developers and publishers, release date,
// review percentage, Steam Deck state and Simplified-Chinese support.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zf::steam {

inline constexpr std::uint32_t kAppInfoMagic = 0x07564429;
inline constexpr std::uint32_t kAppInfoMagic28 = 0x07564428;
inline constexpr std::uint32_t kAppInfoMagic27 = 0x07564427;

// Simplified-Chinese support, as bits of AppFacts::chinese.
inline constexpr std::uint8_t kChineseInterface = 1;
inline constexpr std::uint8_t kChineseAudio = 2;
inline constexpr std::uint8_t kChineseSubtitles = 4;
// The app lists its languages at all (without it, support is unknown).
inline constexpr std::uint8_t kLanguagesListed = 8;

// What the store says of an app, as views into the map that holds them.
struct AppFactsView {
  std::span<const std::uint16_t> genres;    // genre ids, in the file's order
  std::span<const std::uint16_t> features;  // category ids, in the file's order
  std::span<const std::string_view> developers;  // valid UTF-8
  std::span<const std::string_view> publishers;  // valid UTF-8
  std::uint32_t steam_release_date = 0;     // seconds since 1970; 0 when absent
  std::uint32_t original_release_date = 0;  // the same
  std::optional<std::uint8_t> review_percent;  // none when absent or the review score is 0
  std::uint8_t deck = 0;     // 0 unknown, 1 unsupported, 2 playable, 3 verified
  std::uint8_t chinese = 0;  // kChinese* and kLanguagesListed bits
};

struct AppInfoEntry {
  std::optional<std::string> name;
  std::optional<std::string> name_zh;
  std::optional<std::string> app_type;
  std::vector<std::uint16_t> genres = {};
  std::vector<std::uint16_t> features = {};
  std::vector<std::string> developers = {};
  std::vector<std::string> publishers = {};
  std::uint32_t steam_release_date = 0;
  std::uint32_t original_release_date = 0;
  std::optional<std::uint8_t> review_percent = std::nullopt;
  std::uint8_t deck = 0;
  std::uint8_t chinese = 0;
  bool operator==(const AppInfoEntry&) const = default;
};

// One app's texts and facts as views into the map that holds them.
struct AppInfoView {
  std::optional<std::string_view> name;
  std::optional<std::string_view> name_zh;
  std::optional<std::string_view> app_type;
  std::span<const std::uint16_t> genres;
  std::span<const std::uint16_t> features;
  // The names joined by NUL characters; empty when there are none.
  std::string_view developers;
  std::string_view publishers;
  std::uint32_t steam_release_date = 0;
  std::uint32_t original_release_date = 0;
  std::optional<std::uint8_t> review_percent;
  std::uint8_t deck = 0;
  std::uint8_t chinese = 0;
};

// Calls `each` with every name of a NUL-joined list.
template <class Each>
void for_each_joined(std::string_view joined, Each&& each) {
  while (!joined.empty()) {
    const std::size_t stop = joined.find('\0');
    each(joined.substr(0, stop));
    if (stop == std::string_view::npos) break;
    joined.remove_prefix(stop + 1);
  }
}

// The texts of every app, by app id. Caches of big machines hold 150,000 apps
// and live as long as the process, so the map is compact: one row per app,
// every text back to back in one buffer, and an open-addressing index.
class AppInfoMap {
 public:
  void reserve(std::size_t apps, std::size_t text_bytes, std::size_t ids = 0);
  // Gives `appid` these texts (valid UTF-8) and facts, replacing what it had.
  void assign(std::uint32_t appid, std::optional<std::string_view> name, std::optional<std::string_view> name_zh,
              std::optional<std::string_view> app_type, const AppFactsView& facts = {});
  // Assigns every app of `other` in the order it holds them, as assign with
  // their texts and facts would.
  void assign_all(const AppInfoMap& other);
  // Forgets every app, keeping the room.
  void clear();
  // Gives back the room reserved beyond what was filled, where that is more
  // than an eighth of it.
  void shrink_to_fit();

  std::optional<AppInfoView> find(std::uint32_t appid) const;
  // Starts loading the part of the index find(appid) reads first, for a
  // caller about to look up many apps one after the other.
  void prefetch(std::uint32_t appid) const;
  // A copy of the entry; throws std::out_of_range for an app not in the map.
  AppInfoEntry at(std::uint32_t appid) const;
  std::size_t count(std::uint32_t appid) const { return find(appid) ? 1 : 0; }
  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }

  // Every app with a copy of its entry, in the order apps were first assigned.
  class const_iterator {
   public:
    using value_type = std::pair<std::uint32_t, AppInfoEntry>;
    using difference_type = std::ptrdiff_t;
    const_iterator() = default;
    const_iterator(const AppInfoMap* map, std::size_t row) : map_(map), row_(row) {}
    value_type operator*() const;
    const_iterator& operator++() {
      ++row_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++row_;
      return before;
    }
    bool operator==(const const_iterator&) const = default;

   private:
    const AppInfoMap* map_ = nullptr;
    std::size_t row_ = 0;
  };
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, rows_.size()); }

  // Same apps with the same texts, in any order.
  friend bool operator==(const AppInfoMap& a, const AppInfoMap& b);

 private:
  struct Text {
    std::uint32_t offset = 0;
    std::uint32_t length = kAbsent;
  };
  struct Row {
    std::uint32_t appid = 0;
    Text name, name_zh, app_type;
    Text developers, publishers;  // NUL-joined
    std::uint32_t ids = 0;        // the first genre id in ids_; the features follow
    std::uint32_t steam_release_date = 0;
    std::uint32_t original_release_date = 0;
    std::uint8_t genre_count = 0;
    std::uint8_t feature_count = 0;
    std::uint8_t review_percent = kNoReview;
    std::uint8_t deck = 0;
    std::uint8_t chinese = 0;
  };
  static constexpr std::uint8_t kNoReview = 0xFF;
  static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

  Row& row_of(std::uint32_t appid);
  void keep_ids(Row& row, std::span<const std::uint16_t> genres, std::span<const std::uint16_t> features);
  Text keep(std::optional<std::string_view> text);
  Text keep_joined(std::span<const std::string_view> names);
  std::optional<std::string_view> view(Text text) const;
  AppInfoView view(const Row& row) const;
  std::size_t slot_of(std::uint32_t appid) const;
  void rehash(std::size_t slot_count);

  std::vector<Row> rows_;
  std::vector<std::uint32_t> slots_;  // row index + 1; 0 is an empty slot
  std::string texts_;
  std::vector<std::uint16_t> ids_;  // genre and feature ids of every row
};

// The process cache hands out one immutable map; holders keep it alive even
// after the cache has moved on to a newer reading.
using SharedAppInfoMap = std::shared_ptr<const AppInfoMap>;

// Parses the bytes of a whole appinfo.vdf file. Never fails: a file that
// cannot be read as a whole gives an empty map, damage inside one record drops
// that record only. Reads nothing outside `bytes`, whatever the sizes and
// offsets in the file say.
AppInfoMap parse_app_info(std::string_view bytes);

// The map of "appcache/appinfo.vdf" under `steam_root`, from the process cache
// while the file's modification second and size are unchanged. Never null and
// never fails (an unreadable file gives an empty map). Safe to call from
// several threads; the cache lock is not held while the file is read.
SharedAppInfoMap load_app_info(const std::filesystem::path& steam_root);

}  // namespace zf::steam
