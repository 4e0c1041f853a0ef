#include "core/steam/achievements_overview.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <system_error>

#include <fmt/format.h>

namespace zf::steam {
namespace {

constexpr std::string_view kSchemaPrefix = "UserGameStatsSchema_";
constexpr std::string_view kSchemaSuffix = ".bin";

bool all_digits(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::uint64_t position_key(std::uint32_t group, std::uint32_t bit) {
  return (static_cast<std::uint64_t>(group) << 32) | bit;
}

// What the scans keep of an open section. Keys are compared as raw bytes: the
// names that matter are ASCII, so decoding invalid UTF-8 first would change
// no outcome.
struct Frame {
  std::string_view key;
  // The nearest all-digit key from this section up, read as a number (the
  // top-level section does not count): the group of a "bits" or
  // "AchievementTimes" section inside. None without one, or when that number
  // exceeds 32 bits.
  std::optional<std::uint32_t> group;
  std::size_t order = 0;  // the order in which a walk of the tree visits sections
};

// Tracks the open sections and the group rule shared by both caches.
class SectionStack {
 public:
  // Returns the new section's frame; `parent` is null for the top level.
  Frame& open(std::string_view key) {
    Frame frame{key, std::nullopt, next_order_++};
    if (!frames_.empty()) frame.group = all_digits(key) ? digits_u32(key) : frames_.back().group;
    frames_.push_back(frame);
    return frames_.back();
  }
  void close() { frames_.pop_back(); }
  Frame& top() { return frames_.back(); }
  // The section enclosing the innermost one; null at the top level.
  Frame* parent() { return frames_.size() >= 2 ? &frames_[frames_.size() - 2] : nullptr; }
  bool at_top_level() const { return frames_.size() == 1; }

 private:
  std::vector<Frame> frames_;
  std::size_t next_order_ = 0;
};

// The (group, bit) positions of the achievements a schema defines, by the
// rules of read_achievement_definitions: a section numbered by its bit inside
// a "bits" section that has a group, whose last "name" is a non-empty text.
class DefinitionScan {
 public:
  void begin_section(std::string_view key) {
    if (!entries_.empty() && key == "name") entries_.back().named = false;
    Entry entry;
    if (Frame* bits = stack_.parent() ? &stack_.top() : nullptr; bits && bits->key == "bits" && bits->group) {
      entry.bit = digits_u32(key);
      entry.group = *bits->group;
    }
    stack_.open(key);
    entries_.push_back(entry);
  }
  void end_section() {
    const Entry& entry = entries_.back();
    if (entry.bit && entry.named) positions_.push_back(position_key(entry.group, *entry.bit));
    entries_.pop_back();
    stack_.close();
  }
  void text(std::string_view key, std::string_view bytes) { name(key, !bytes.empty()); }
  void wide_text(std::string_view key, std::string_view units) {
    // Decoding drops trailing NUL units only, so any non-zero unit leaves a text.
    name(key, std::any_of(units.begin(), units.end(), [](char c) { return c != 0; }));
  }
  void integer(std::string_view key, std::int64_t) { name(key, false); }
  void other(std::string_view key) { name(key, false); }

  // Distinct positions, ascending.
  std::vector<std::uint64_t> positions() {
    std::sort(positions_.begin(), positions_.end());
    positions_.erase(std::unique(positions_.begin(), positions_.end()), positions_.end());
    return std::move(positions_);
  }

 private:
  struct Entry {
    std::optional<std::uint32_t> bit;  // set for a bit entry
    std::uint32_t group = 0;
    bool named = false;  // its last "name" so far is a non-empty text
  };

  void name(std::string_view key, bool non_empty_text) {
    if (key == "name") entries_.back().named = non_empty_text;
  }

  SectionStack stack_;
  std::vector<Entry> entries_;  // one per open section
  std::vector<std::uint64_t> positions_;
};

// Unlock state from a progress cache, by the rules of
// apply_achievement_progress: unlock times listed in "AchievementTimes"
// sections, else the "data" bits of the group's numbered section. The tree
// walk records a section's values when it reaches the section, before those of
// sections inside it; records are therefore ordered by section.
class ProgressScan {
 public:
  void begin_section(std::string_view key) {
    if (!blocks_.empty() && key == "data") blocks_.back().data.reset();
    Block block;
    if (!blocks_.empty()) block.number = digits_u32(key);
    const Frame& frame = stack_.open(key);
    block.order = frame.order;
    blocks_.push_back(block);
  }
  void end_section() {
    const Block& block = blocks_.back();
    if (block.number && block.data) bits_.push_back({block.order, *block.number, static_cast<std::uint32_t>(*block.data)});
    blocks_.pop_back();
    stack_.close();
  }
  void integer(std::string_view key, std::int64_t value) {
    if (key == "data") blocks_.back().data = value;
    const Frame& frame = stack_.top();
    if (stack_.at_top_level() || frame.key != "AchievementTimes" || !frame.group) return;
    if (const auto bit = digits_u32(key)) {
      times_.push_back({frame.order, position_key(*frame.group, *bit), static_cast<std::uint64_t>(std::max<std::int64_t>(value, 0))});
    }
  }
  void text(std::string_view key, std::string_view) { not_data(key); }
  void wide_text(std::string_view key, std::string_view) { not_data(key); }
  void other(std::string_view key) { not_data(key); }

  // Unlock times by position and data bits by group; later records win.
  void resolve(std::map<std::uint64_t, std::uint64_t>& times, std::map<std::uint32_t, std::uint32_t>& bits) {
    const auto by_order = [](const auto& a, const auto& b) { return a.order < b.order; };
    std::stable_sort(times_.begin(), times_.end(), by_order);
    std::stable_sort(bits_.begin(), bits_.end(), by_order);
    for (const auto& record : times_) times.insert_or_assign(record.position, record.time);
    for (const auto& record : bits_) bits.insert_or_assign(record.group, record.bits);
  }

 private:
  struct Block {
    std::optional<std::uint32_t> number;
    std::optional<std::int64_t> data;  // its last "data" so far, when an integer
    std::size_t order = 0;
  };
  struct TimeRecord {
    std::size_t order;
    std::uint64_t position;
    std::uint64_t time;
  };
  struct BitsRecord {
    std::size_t order;
    std::uint32_t group;
    std::uint32_t bits;
  };

  void not_data(std::string_view key) {
    if (key == "data") blocks_.back().data.reset();
  }

  SectionStack stack_;
  std::vector<Block> blocks_;  // one per open section
  std::vector<TimeRecord> times_;
  std::vector<BitsRecord> bits_;
};

// The summary of one game, or none when its definition file cannot be read.
std::optional<AchievementSummary> summarize_game(const AchievementSources& sources, std::uint32_t appid) {
  const auto schema_bytes = read_cache_file(sources.schema_path(appid));
  if (!schema_bytes) return std::nullopt;
  DefinitionScan definitions;
  if (!scan_binary_kv(*schema_bytes, definitions)) return std::nullopt;
  const auto positions = definitions.positions();

  AchievementSummary summary;
  summary.appid = appid;
  summary.total = static_cast<std::uint32_t>(positions.size());
  summary.unknown = summary.total;
  const auto account = sources.progress_account(appid);
  if (!account) return summary;
  const auto progress_bytes = read_cache_file(sources.progress_path(*account, appid));
  if (!progress_bytes) return summary;
  ProgressScan progress;
  if (!scan_binary_kv(*progress_bytes, progress)) return summary;
  std::map<std::uint64_t, std::uint64_t> times;
  std::map<std::uint32_t, std::uint32_t> bits;
  progress.resolve(times, bits);

  summary.unknown = 0;
  for (const auto position : positions) {
    const auto group = static_cast<std::uint32_t>(position >> 32);
    const auto bit = static_cast<std::uint32_t>(position);
    std::optional<bool> unlocked;
    if (const auto time = times.find(position); time != times.end()) {
      unlocked = time->second != 0;
      if (time->second != 0 && (!summary.last_unlock_at || time->second > *summary.last_unlock_at)) {
        summary.last_unlock_at = time->second;
      }
    } else if (const auto block = bits.find(group); block != bits.end() && bit < 32) {
      unlocked = ((block->second >> bit) & 1u) != 0;
    }
    if (unlocked == true) ++summary.unlocked;
    else if (unlocked == false) ++summary.locked;
    else ++summary.unknown;
  }
  return summary;
}

}  // namespace

AchievementSummary summarize(const AchievementReport& report) {
  AchievementSummary summary;
  summary.appid = report.appid;
  summary.total = report.total;
  for (const auto& item : report.items) {
    if (item.unlocked == true) {
      ++summary.unlocked;
      if (item.unlock_ts && (!summary.last_unlock_at || *item.unlock_ts > *summary.last_unlock_at)) {
        summary.last_unlock_at = item.unlock_ts;
      }
    } else if (item.unlocked == false) {
      ++summary.locked;
    } else {
      ++summary.unknown;
    }
  }
  return summary;
}

std::optional<std::uint32_t> schema_file_appid(std::string_view file_name) {
  if (file_name.size() <= kSchemaPrefix.size() + kSchemaSuffix.size() || !file_name.starts_with(kSchemaPrefix) ||
      !file_name.ends_with(kSchemaSuffix)) {
    return std::nullopt;
  }
  const std::string_view digits =
      file_name.substr(kSchemaPrefix.size(), file_name.size() - kSchemaPrefix.size() - kSchemaSuffix.size());
  if (digits.front() == '0') return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint32_t appid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), appid);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return appid;
}

AchievementOverview read_achievement_overview(const std::filesystem::path& steam_root,
                                              std::optional<std::uint32_t> account) {
  const AchievementSources sources(steam_root, account);
  std::vector<std::uint32_t> appids;
  std::error_code error;
  std::filesystem::directory_iterator entries(sources.stats_folder(), error);
  if (!error) {
    for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
      if (error) break;
      if (const auto appid = schema_file_appid(it->path().filename().string())) appids.push_back(*appid);
    }
  }
  std::sort(appids.begin(), appids.end());

  AchievementOverview overview;
  overview.apps.reserve(appids.size());
  for (const auto appid : appids) {
    if (auto summary = summarize_game(sources, appid)) {
      overview.apps.push_back(*summary);
    } else {
      ++overview.unreadable;
    }
  }
  return overview;
}

std::string achievement_overview_json_text(const AchievementOverview& overview) {
  std::string out = "{\"apps\":[";
  out.reserve(out.size() + overview.apps.size() * 96);
  bool first = true;
  for (const auto& app : overview.apps) {
    if (!first) out += ',';
    first = false;
    fmt::format_to(std::back_inserter(out),
                   "{{\"appid\":{},\"total\":{},\"unlocked\":{},\"locked\":{},\"unknown\":{},\"lastUnlockAt\":", app.appid,
                   app.total, app.unlocked, app.locked, app.unknown);
    if (app.last_unlock_at) {
      fmt::format_to(std::back_inserter(out), "{}}}", *app.last_unlock_at);
    } else {
      out += "null}";
    }
  }
  fmt::format_to(std::back_inserter(out), "],\"unreadable\":{}}}", overview.unreadable);
  return out;
}

std::string achievement_overview_log_line(const AchievementOverview& overview) {
  return fmt::format("[Zenfold] achievement_overview: {} 款，跳过 {}", overview.apps.size(), overview.unreadable);
}

}  // namespace zf::steam
