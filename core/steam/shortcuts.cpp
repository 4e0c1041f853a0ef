#include "core/steam/shortcuts.hpp"

#include <algorithm>
#include <system_error>

#include "core/steam/binary_kv.hpp"
#include "core/util/crc32.hpp"
#include "core/util/file.hpp"
#include "core/util/utf8.hpp"

namespace zf::steam {
namespace {

constexpr std::uint32_t kShortcutBit = 0x80000000u;
constexpr std::string_view kDamagedNote = "shortcuts.vdf 已损坏或不完整，只读到了损坏之前的非 Steam 游戏";

// Collects the entries as the scan reports them: depth 1 is the root
// "shortcuts", 2 an entry, 3 its "tags".
class ShortcutEvents {
 public:
  void begin_section(std::string_view key) {
    ++depth_;
    if (depth_ == 2) {
      entries_.emplace_back();
      has_appid_.push_back(false);
    }
    in_tags_ = depth_ == 3 && ascii_iequals(key, "tags");
  }
  void end_section() {
    if (depth_ == 2) finish_entry();
    --depth_;
    in_tags_ = false;
  }
  void text(std::string_view key, std::string_view bytes) {
    if (depth_ == 3 && in_tags_) {
      entries_.back().tags.push_back(utf8_lossy(bytes));
    } else if (depth_ == 2) {
      if (ascii_iequals(key, "AppName")) entries_.back().name = utf8_lossy(bytes);
      if (ascii_iequals(key, "Exe")) entries_.back().exe = utf8_lossy(bytes);
    }
  }
  void wide_text(std::string_view, std::string_view) {}
  void integer(std::string_view key, std::int64_t value) {
    if (depth_ != 2) return;
    Shortcut& entry = entries_.back();
    if (ascii_iequals(key, "appid")) {
      entry.appid = static_cast<std::uint32_t>(value);
      has_appid_.back() = true;
    } else if (ascii_iequals(key, "LastPlayTime")) {
      entry.last_played = static_cast<std::uint32_t>(value);
    } else if (ascii_iequals(key, "IsHidden")) {
      entry.hidden = value != 0;
    }
  }
  void other(std::string_view) {}

  std::vector<Shortcut> take() { return std::move(entries_); }

 private:
  void finish_entry() {
    Shortcut& entry = entries_.back();
    if (!has_appid_.back() || entry.appid == 0) entry.appid = derived_shortcut_appid(entry.exe, entry.name);
  }

  int depth_ = 0;
  bool in_tags_ = false;
  std::vector<Shortcut> entries_;
  std::vector<bool> has_appid_;
};

}  // namespace

std::uint32_t derived_shortcut_appid(std::string_view exe, std::string_view name) {
  return crc32(name, crc32(exe)) | kShortcutBit;
}

std::uint64_t shortcut_game_id(std::uint32_t appid) {
  return (static_cast<std::uint64_t>(appid) << 32) | 0x02000000u;
}

std::vector<SteamCollection> shortcut_tag_collections(const ShortcutsFile& file) {
  std::vector<SteamCollection> collections;
  for (const auto& shortcut : file.shortcuts) {
    if (shortcut.hidden) continue;
    for (const auto& tag : shortcut.tags) {
      if (tag.empty()) continue;
      const std::string id = "shortcut-tag:" + tag;
      auto found = std::find_if(collections.begin(), collections.end(),
                                [&](const SteamCollection& collection) { return collection.id == id; });
      if (found == collections.end()) {
        SteamCollection& collection = collections.emplace_back();
        collection.id = id;
        collection.name = tag;
        collection.native = false;
        found = collections.end() - 1;
      }
      if (std::find(found->appids.begin(), found->appids.end(), shortcut.appid) == found->appids.end()) {
        found->appids.push_back(shortcut.appid);
      }
    }
  }
  return collections;
}

ShortcutsFile parse_shortcuts(std::string_view bytes) {
  ShortcutsFile file;
  ShortcutEvents events;
  bool whole = false;
  if (!scan_binary_kv(bytes, events, whole)) {
    file.note = std::string(kDamagedNote);
    return file;
  }
  file.shortcuts = events.take();
  // What the file holds is kept, down to an entry cut after its name; one
  // cut before it is nothing to show.
  if (!whole) {
    if (!file.shortcuts.empty() && file.shortcuts.back().name.empty()) file.shortcuts.pop_back();
    file.note = std::string(kDamagedNote);
  }
  return file;
}

ShortcutsFile read_shortcuts(const std::filesystem::path& steam_root, std::uint32_t account) {
  const auto path = steam_root / "userdata" / std::to_string(account) / "config" / "shortcuts.vdf";
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return {};
  const auto bytes = read_file(path);
  if (!bytes) return ShortcutsFile{{}, std::string(kDamagedNote)};
  return parse_shortcuts(*bytes);
}

}  // namespace zf::steam
