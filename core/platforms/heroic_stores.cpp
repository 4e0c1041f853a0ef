#include "core/platforms/heroic_stores.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "core/platforms/launcher_folders.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"
#include "core/util/utf8.hpp"

namespace zf::platforms {

namespace fs = std::filesystem;

namespace {

// At most this many bytes of one Heroic file are read.
constexpr std::uint64_t kHeroicFileCap = 64 * kMebibyte;

std::optional<std::uint64_t> bytes_of(double amount, double unit) {
  const double bytes = amount * unit;
  if (!std::isfinite(bytes) || bytes < 0 || bytes >= 1.8e19) return std::nullopt;
  return static_cast<std::uint64_t>(std::llround(bytes));
}

// The elements of `json[key]` when that is an array, else of `json` when it
// is an array itself and `key` is empty.
const Json* array_at(const Json& json, std::string_view key) {
  const Json* array = key.empty() ? &json : find_member(json, key);
  return array != nullptr && array->is_array() ? array : nullptr;
}

struct Played {
  std::optional<std::uint64_t> minutes;
  std::optional<std::string> last;
};

std::unordered_map<std::string, Played> played_of(std::string_view text) {
  std::unordered_map<std::string, Played> played;
  const auto store = parse_json(text);
  if (!store || !store->is_object()) return played;
  for (const auto& [app_name, entry] : store->items()) {
    if (!entry.is_object()) continue;
    Played& slot = played[app_name];
    if (const Json* total = find_member(entry, "totalPlayed"); total != nullptr && total->is_number()) {
      const double minutes = total->get<double>();
      if (std::isfinite(minutes) && minutes > 0 && minutes < 1e15) slot.minutes = static_cast<std::uint64_t>(minutes);
    }
    slot.last = utc_text_of_timestamp(member_text(entry, "lastPlayed"));
  }
  return played;
}

class Records {
 public:
  PlatformGame& at(std::string_view source, const std::string& id) {
    const std::string key = make_media_key(source, id);
    const auto [slot, fresh] = index_.try_emplace(key, games_.size());
    if (fresh) {
      PlatformGame& game = games_.emplace_back();
      game.media_key = key;
      game.source = source;
      game.source_id = id;
      game.owned = true;
    }
    return games_[slot->second];
  }
  std::vector<PlatformGame> take() { return std::move(games_); }

 private:
  std::vector<PlatformGame> games_;
  std::unordered_map<std::string, std::size_t> index_;
};

void mark_installed(PlatformGame& game, HeroicRunner runner, const std::string& app_name, const std::string& path,
                    const Json* size) {
  game.install = LauncherInstall{Launcher::Heroic, "", "", app_name, runner};
  if (!path.empty()) game.install_dir = path_from_utf8(path);
  if (size != nullptr) game.size_on_disk = install_size_bytes(*size);
}

void add_gog(Records& records, const HeroicFiles& files) {
  if (const auto library = parse_json(files.gog_library)) {
    if (const Json* games = array_at(*library, "games")) {
      for (const Json& entry : *games) {
        const std::string id = member_text(entry, "app_name");
        if (id.empty() || marked_dlc(entry)) continue;
        PlatformGame& game = records.at("gog", id);
        if (game.title.empty()) game.title = member_text(entry, "title");
        for (const char* art : {"art_cover", "art_square"}) {
          std::string url = member_text(entry, art);
          if (!game.cover_url && url.starts_with("https://")) game.cover_url = std::move(url);
        }
      }
    }
  }
  if (const auto installed = parse_json(files.gog_installed)) {
    if (const Json* list = array_at(*installed, "installed")) {
      for (const Json& entry : *list) {
        const std::string id = member_text(entry, "appName");
        if (id.empty() || marked_dlc(entry)) continue;
        mark_installed(records.at("gog", id), HeroicRunner::Gog, id, member_text(entry, "install_path"),
                       find_member(entry, "install_size"));
      }
    }
  }
}

void add_amazon(Records& records, const HeroicFiles& files) {
  if (const auto library = parse_json(files.nile_library)) {
    if (const Json* games = array_at(*library, "")) {
      for (const Json& entry : *games) {
        const Json* product = find_member(entry, "product");
        if (product == nullptr) continue;
        const std::string id = member_text(*product, "id");
        if (id.empty()) continue;
        PlatformGame& game = records.at("amazon", id);
        if (game.title.empty()) game.title = member_text(*product, "title");
      }
    }
  }
  if (const auto installed = parse_json(files.nile_installed)) {
    if (const Json* list = array_at(*installed, "")) {
      for (const Json& entry : *list) {
        const std::string id = member_text(entry, "id");
        if (id.empty()) continue;
        mark_installed(records.at("amazon", id), HeroicRunner::Nile, id, member_text(entry, "path"),
                       find_member(entry, "size"));
      }
    }
  }
}

std::string read_text(const fs::path& path) {
  auto text = read_file_limited(path, kHeroicFileCap);
  if (!text || !is_valid_utf8(*text)) return {};
  return std::move(*text);
}

}  // namespace

std::optional<std::uint64_t> install_size_bytes(const Json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number()) return bytes_of(value.get<double>(), 1);
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  double amount = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, amount);
  if (error != std::errc() || at == text.data()) return std::nullopt;
  std::string_view unit(at, static_cast<std::size_t>(end - at));
  while (unit.starts_with(' ')) unit.remove_prefix(1);
  static constexpr std::pair<std::string_view, double> kUnits[] = {
      {"", 1},     {"B", 1},        {"KB", 1024.0},      {"KiB", 1024.0},        {"MB", 1048576.0},
      {"MiB", 1048576.0}, {"GB", 1073741824.0}, {"GiB", 1073741824.0}, {"TB", 1099511627776.0}, {"TiB", 1099511627776.0}};
  for (const auto& [name, factor] : kUnits) {
    if (unit == name) return bytes_of(amount, factor);
  }
  return std::nullopt;
}

std::vector<PlatformGame> heroic_store_games(const HeroicFiles& files) {
  Records records;
  add_gog(records, files);
  add_amazon(records, files);
  std::vector<PlatformGame> games = records.take();
  const auto played = played_of(files.timestamps);
  for (PlatformGame& game : games) {
    const auto found = played.find(game.source_id);
    if (found == played.end()) continue;
    game.playtime_minutes = found->second.minutes;
    game.last_played_at = found->second.last;
  }
  return games;
}

SourceBatch read_heroic_folder(const fs::path& folder) {
  HeroicFiles files;
  files.gog_library = read_text(folder / "store_cache" / "gog_library.json");
  files.gog_installed = read_text(folder / "gog_store" / "installed.json");
  files.nile_library = read_text(folder / "nile_config" / "nile" / "library.json");
  files.nile_installed = read_text(folder / "nile_config" / "nile" / "installed.json");
  files.timestamps = read_text(folder / "store" / "timestamp.json");
  if (files.timestamps.empty()) files.timestamps = read_text(folder / "stores" / "timestamp.json");
  SourceBatch batch;
  batch.games = heroic_store_games(files);
  std::size_t gog = 0;
  for (const PlatformGame& game : batch.games) gog += game.source == "gog" ? 1 : 0;
  batch.note = fmt::format("Heroic：GOG {} 个、Amazon {} 个游戏", gog, batch.games.size() - gog);
  batch.note_detail = fmt::format("配置目录 {}", path_to_utf8(folder));
  return batch;
}

SourceBatch read_heroic_stores() {
  SourceBatch result;
  std::unordered_set<std::string> seen;
  for (const fs::path& folder : heroic_config_dirs()) {
    if (!is_directory_at(folder / "gog_store") && !is_directory_at(folder / "store_cache") &&
        !is_directory_at(folder / "nile_config")) {
      continue;
    }
    SourceBatch batch = read_heroic_folder(folder);
    for (PlatformGame& game : batch.games) {
      if (seen.insert(game.media_key).second) result.games.push_back(std::move(game));
    }
    append_note(result, batch);
  }
  return result;
}

}  // namespace zf::platforms
