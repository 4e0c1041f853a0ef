#include "core/platforms/lutris_library.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "core/platforms/launcher_folders.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"
#include "core/util/utf8.hpp"

namespace zf::platforms {

namespace {

enum Column { kId, kName, kSlug, kDirectory, kInstalled, kLastPlayed, kPlaytime, kService, kServiceId, kColumnCount };
enum Table { kGames, kCategories, kGameCategories, kTableCount };

const std::array<TableQuery, kTableCount> kTables = {{
    {"games", {"id", "name", "slug", "directory", "installed", "lastplayed", "playtime", "service", "service_id"}},
    {"categories", {"id", "name"}},
    {"games_categories", {"game_id", "category_id"}},
}};

// The categories Lutris itself uses for its favourite and hidden marks.
constexpr std::string_view kFavoriteCategory = "favorite";
constexpr std::string_view kHiddenCategory = ".hidden";

// The largest cover picture served; Lutris's covers are a few hundred KB.
constexpr std::uint64_t kCoverFileCap = 16 * kMebibyte;

struct GameMarks {
  std::vector<std::string> tags;
  bool favorite = false;
  bool hidden = false;
};

// Every game's categories by game id, in the order of games_categories; none
// when the database has no categories (Lutris before categories existed).
std::optional<std::unordered_map<std::int64_t, GameMarks>> read_marks(const std::vector<SqlTable>& tables) {
  if (tables.size() < kTableCount || !tables[kCategories].present || !tables[kGameCategories].present) {
    return std::nullopt;
  }
  std::unordered_map<std::int64_t, std::string> names;
  for (const auto& row : tables[kCategories].rows) {
    const auto id = sql_integer(row[0]);
    std::string name = sql_text(row[1]);
    if (id && !trim_unicode_space(name).empty() && is_valid_utf8(name)) names.try_emplace(*id, std::move(name));
  }
  std::unordered_map<std::int64_t, GameMarks> marks;
  for (const auto& row : tables[kGameCategories].rows) {
    const auto game = sql_integer(row[0]);
    const auto category = sql_integer(row[1]);
    if (!game || !category) continue;
    const auto name = names.find(*category);
    if (name == names.end()) continue;
    GameMarks& mark = marks[*game];
    if (name->second == kFavoriteCategory) {
      mark.favorite = true;
    } else if (name->second == kHiddenCategory) {
      mark.hidden = true;
    } else if (std::find(mark.tags.begin(), mark.tags.end(), name->second) == mark.tags.end()) {
      mark.tags.push_back(name->second);
    }
  }
  return marks;
}

// A slug as one file name: not empty, no separator, not "." or "..".
bool is_plain_name(std::string_view slug) {
  if (slug.empty() || slug == "." || slug == ".." || !is_valid_utf8(slug)) return false;
  return slug.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

// Where Lutris reads "lutris.conf": in Flatpak's sandbox the app's "config"
// folder beside its "data" folder; for a native install the user's
// configuration home (XDG_CONFIG_HOME, else HOME/.config, which is also the
// folder heroic_config_home() names on Linux).
std::optional<std::filesystem::path> lutris_config_file(const std::filesystem::path& data_dir) {
  const std::filesystem::path app = data_dir.parent_path();
  if (app.filename() == "data" && app.parent_path().filename() == "net.lutris.Lutris") {
    return app.parent_path() / "config" / "lutris" / "lutris.conf";
  }
  auto config = heroic_config_home();
  if (!config) return std::nullopt;
  return *config / "lutris" / "lutris.conf";
}

// The database of the Lutris whose data folder is `data_dir`: the pga_path of
// its settings when they name one, else "pga.db" in the data folder.
std::filesystem::path lutris_database_of(const std::filesystem::path& data_dir) {
  if (const auto config = lutris_config_file(data_dir)) {
    if (auto text = read_file_limited(*config, kMebibyte)) {
      if (auto pga = lutris_pga_path(*text)) return *pga;
    }
  }
  return data_dir / "pga.db";
}

// The store of a Lutris service whose ids are that store's own ids.
std::string_view store_of_service(std::string_view service) {
  struct Pair {
    std::string_view service;
    std::string_view store;
  };
  static constexpr Pair kStores[] = {{"gog", "gog"},         {"humblebundle", "humble"}, {"egs", "epic"},
                                     {"itchio", "itch"},     {"origin", "ea"},           {"ea_app", "ea"},
                                     {"ubisoft", "ubisoft"}, {"battlenet", "battlenet"}, {"amazon", "amazon"}};
  for (const Pair& pair : kStores) {
    if (pair.service == service) return pair.store;
  }
  return {};
}

}  // namespace

std::span<const TableQuery> lutris_tables() { return kTables; }

std::vector<PlatformGame> lutris_games_from_tables(const std::vector<SqlTable>& tables) {
  std::vector<PlatformGame> games;
  if (tables.empty()) return games;
  const auto marks = read_marks(tables);
  for (const std::vector<SqlValue>& row : tables[kGames].rows) {
    if (row.size() < kColumnCount) continue;
    const auto id = sql_integer(row[kId]);
    if (!id || *id <= 0) continue;
    const std::string id_text = std::to_string(*id);
    PlatformGame game;
    const std::string service = sql_text(row[kService]);
    const std::string service_id = sql_text(row[kServiceId]);
    const std::string_view store = store_of_service(service);
    if (!store.empty() && !service_id.empty()) {
      game.source = store;
      game.source_id = service_id;
    } else {
      game.source = "lutris";
      game.source_id = id_text;
      if (service == "steam") {
        if (const auto appid = sql_integer(row[kServiceId]); appid && *appid > 0 && *appid <= 0xFFFFFFFF) {
          game.steam_app_id = static_cast<std::uint32_t>(*appid);
        }
      }
    }
    game.media_key = make_media_key(game.source, game.source_id);
    const std::string slug = sql_text(row[kSlug]);
    game.title = sql_text(row[kName]);
    if (game.title.empty()) game.title = slug;
    if (is_plain_name(slug)) game.cover_file = path_from_utf8(slug + ".jpg");
    if (marks) {
      const auto found = marks->find(*id);
      if (found != marks->end()) game.tags = found->second.tags;
      game.favorite = found != marks->end() && found->second.favorite;
      game.hidden = found != marks->end() && found->second.hidden;
      game.marks_by = {Launcher::Lutris};
    }
    game.owned = true;
    if (const auto hours = sql_real(row[kPlaytime]); hours && std::isfinite(*hours) && *hours > 0 && *hours < 1e12) {
      game.playtime_minutes = static_cast<std::uint64_t>(std::llround(*hours * 60));
    }
    if (const auto last = sql_integer(row[kLastPlayed])) game.last_played_at = utc_text_of_unix(*last);
    if (sql_integer(row[kInstalled]) == 1) {
      game.install = LauncherInstall{Launcher::Lutris, "", "", id_text};
      if (std::string directory = sql_text(row[kDirectory]); !directory.empty()) {
        game.install_dir = path_from_utf8(directory);
      }
    }
    games.push_back(std::move(game));
  }
  return games;
}

std::optional<std::filesystem::path> lutris_pga_path(std::string_view text) {
  bool in_section = false;
  std::optional<std::filesystem::path> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // A line that starts with blanks continues the value above it; a path
    // never spans lines.
    if (line.empty() || line.front() == ' ' || line.front() == '\t') continue;
    if (line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      in_section = close != std::string_view::npos && line.substr(1, close - 1) == "lutris";
      continue;
    }
    if (!in_section) continue;
    const std::size_t delimiter = line.find_first_of("=:");
    if (delimiter == std::string_view::npos) continue;
    if (ascii_lower(trim_unicode_space(line.substr(0, delimiter))) != "pga_path") continue;
    const std::string_view value = trim_unicode_space(line.substr(delimiter + 1));
    // "%%" is the settings file's escape of "%"; any other "%" is an
    // interpolation Lutris itself would refuse.
    std::string path;
    bool usable = is_valid_utf8(value);
    for (std::size_t i = 0; usable && i < value.size(); ++i) {
      if (value[i] != '%') {
        path += value[i];
      } else if (i + 1 < value.size() && value[i + 1] == '%') {
        path += '%';
        ++i;
      } else {
        usable = false;
      }
    }
    // The last setting wins, as in the settings file's reader; a relative
    // path would depend on the folder Lutris was started in. (A path from
    // the root, as Lutris writes on Linux; the tests build on Windows too.)
    std::filesystem::path candidate = path_from_utf8(path);
    found = usable && candidate.has_root_directory() ? std::optional(std::move(candidate)) : std::nullopt;
  }
  return found;
}

std::optional<std::filesystem::path> lutris_cover_file(const std::filesystem::path& folder,
                                                       const std::filesystem::path& name) {
  if (name.empty() || name.has_parent_path() || name.has_root_path() || !is_plain_name(path_to_utf8(name))) {
    return std::nullopt;
  }
  std::error_code error;
  const auto base = std::filesystem::canonical(folder, error);
  if (error) return std::nullopt;
  const auto file = std::filesystem::canonical(base / name, error);
  if (error || file.parent_path() != base || !is_regular_file_at(file)) return std::nullopt;
  const auto size = std::filesystem::file_size(file, error);
  if (error || size > kCoverFileCap) return std::nullopt;
  return file;
}

SourceBatch read_lutris_database(const std::filesystem::path& database, const std::filesystem::path& cover_folder) {
  SourceBatch batch;
  const auto tables = read_launcher_tables("Lutris", database, lutris_tables(), batch);
  if (!tables) return batch;
  batch.games = lutris_games_from_tables(*tables);
  for (PlatformGame& game : batch.games) {
    if (!game.cover_file) continue;
    game.cover_file = lutris_cover_file(cover_folder, *game.cover_file);
    if (game.cover_file) game.cover_folder = cover_folder;
  }
  std::size_t installed = 0;
  for (const PlatformGame& game : batch.games) installed += game.install ? 1 : 0;
  batch.note = fmt::format("Lutris：库里 {} 个游戏，其中 {} 个已安装", batch.games.size(), installed);
  batch.note_detail = fmt::format("数据库 {}", path_to_utf8(database));
  return batch;
}

SourceBatch read_lutris_database(const std::filesystem::path& database) {
  return read_lutris_database(database, database.parent_path() / "coverart");
}

SourceBatch read_lutris_library() {
  for (const std::filesystem::path& folder : lutris_data_dirs()) {
    const std::filesystem::path database = lutris_database_of(folder);
    if (is_regular_file_at(database)) return read_lutris_database(database, folder / "coverart");
  }
  return {};
}

}  // namespace zf::platforms
