#include "core/platforms/gog_galaxy.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "core/platforms/launcher_folders.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"
#include "core/util/utf8.hpp"

namespace zf::platforms {

namespace {

enum Table { kLibrary, kPurchases, kPieces, kPieceTypes, kTimes, kLastPlayed, kInstalled, kTags, kProperties, kTableCount };

const std::array<TableQuery, kTableCount> kTables = {{
    {"LibraryReleases", {"releaseKey"}},
    {"ProductPurchaseDates", {"gameReleaseKey"}},
    {"GamePieces", {"releaseKey", "gamePieceTypeId", "value"}},
    {"GamePieceTypes", {"id", "type"}},
    {"GameTimes", {"releaseKey", "minutesInGame"}},
    {"LastPlayedDates", {"gameReleaseKey", "lastPlayedDate"}},
    {"InstalledBaseProducts", {"productId", "installationPath"}},
    {"UserReleaseTags", {"releaseKey", "tag"}},
    {"UserReleaseProperties", {"releaseKey", "isHidden"}},
}};

// The user's own marks of one release.
struct Marks {
  std::vector<std::string> tags;
  std::optional<bool> hidden;
};

// The tags of every release in the rows' order without repeats or blanks,
// and its hidden flag: hidden when any of its rows (one per account) says so.
std::unordered_map<std::string, Marks> read_marks(const SqlTable& tags, const SqlTable& properties) {
  std::unordered_map<std::string, Marks> marks;
  for (const auto& row : tags.rows) {
    std::string tag = sql_text(row[1]);
    if (trim_unicode_space(tag).empty() || !is_valid_utf8(tag)) continue;
    std::vector<std::string>& list = marks[sql_text(row[0])].tags;
    if (std::find(list.begin(), list.end(), tag) == list.end()) list.push_back(std::move(tag));
  }
  for (const auto& row : properties.rows) {
    const auto flag = sql_integer(row[1]);
    if (!flag) continue;
    std::optional<bool>& hidden = marks[sql_text(row[0])].hidden;
    hidden = hidden.value_or(false) || *flag != 0;
  }
  return marks;
}

struct Release {
  std::string_view source;  // empty: not a store listed here
  std::string id;
};

Release release_of(std::string_view key) {
  static constexpr std::pair<std::string_view, std::string_view> kPrefixes[] = {
      {"gog_", "gog"}, {"epic_", "epic"}, {"xboxone_", "xbox"}, {"xbox_", "xbox"}};
  for (const auto& [prefix, source] : kPrefixes) {
    if (key.starts_with(prefix) && key.size() > prefix.size()) return {source, std::string(key.substr(prefix.size()))};
  }
  return {};
}

// What the game pieces say of one release.
struct Pieces {
  std::string title;
  std::string original_title;
  std::optional<std::string> cover;
  std::optional<std::uint32_t> steam_app_id;
};

void read_piece(Pieces& pieces, std::string_view type, std::string_view value) {
  if (type != "title" && type != "originalTitle" && type != "originalImages" && type != "allGameReleases") return;
  const auto json = is_valid_utf8(value) ? parse_json(value) : std::nullopt;
  if (!json) return;
  if (type == "title" && pieces.title.empty()) pieces.title = member_text(*json, "title");
  if (type == "originalTitle" && pieces.original_title.empty()) pieces.original_title = member_text(*json, "title");
  if (type == "originalImages" && !pieces.cover) {
    std::string url = member_text(*json, "verticalCover");
    if (url.starts_with("https://")) pieces.cover = std::move(url);
  }
  if (type == "allGameReleases" && !pieces.steam_app_id) {
    const Json* releases = find_member(*json, "releases");
    if (releases == nullptr || !releases->is_array()) return;
    for (const Json& release : *releases) {
      if (!release.is_string()) continue;
      const std::string& key = release.get_ref<const std::string&>();
      if (!key.starts_with("steam_")) continue;
      if (const auto appid = sql_integer(SqlValue{key.substr(6)}); appid && *appid > 0 && *appid <= 0xFFFFFFFF) {
        pieces.steam_app_id = static_cast<std::uint32_t>(*appid);
        return;
      }
    }
  }
}

}  // namespace

std::span<const TableQuery> gog_galaxy_tables() { return kTables; }

GalaxyLibrary gog_galaxy_games_from_tables(const std::vector<SqlTable>& tables) {
  GalaxyLibrary library;
  if (tables.size() < kTableCount) return library;

  std::unordered_map<std::string, std::string> piece_types;
  for (const auto& row : tables[kPieceTypes].rows) piece_types.try_emplace(sql_text(row[0]), sql_text(row[1]));
  std::unordered_map<std::string, Pieces> pieces;
  for (const auto& row : tables[kPieces].rows) {
    const auto type = piece_types.find(sql_text(row[1]));
    if (type == piece_types.end()) continue;
    read_piece(pieces[sql_text(row[0])], type->second, sql_text(row[2]));
  }
  std::unordered_map<std::string, std::uint64_t> minutes;
  for (const auto& row : tables[kTimes].rows) {
    if (const auto value = sql_integer(row[1]); value && *value > 0) minutes[sql_text(row[0])] += *value;
  }
  std::unordered_map<std::string, std::string> last_played;
  for (const auto& row : tables[kLastPlayed].rows) {
    const std::string text = sql_text(row[1]);
    auto when = utc_text_of_timestamp(text);
    if (!when) {
      if (const auto seconds = sql_integer(row[1])) when = utc_text_of_unix(*seconds);
    }
    if (when) last_played.try_emplace(sql_text(row[0]), std::move(*when));
  }
  std::unordered_map<std::string, std::string> install_paths;
  for (const auto& row : tables[kInstalled].rows) {
    install_paths.try_emplace(fmt::format("gog_{}", sql_text(row[0])), sql_text(row[1]));
  }

  const std::unordered_map<std::string, Marks> marks = read_marks(tables[kTags], tables[kProperties]);

  std::unordered_set<std::string> seen;
  const auto add = [&](const std::string& key) {
    if (key.empty() || !seen.insert(key).second) return;
    if (key.starts_with("steam_")) {
      ++library.steam_releases;
      return;
    }
    const Release release = release_of(key);
    if (release.source.empty()) {
      ++library.other_releases;
      return;
    }
    PlatformGame game;
    game.source = release.source;
    game.source_id = release.id;
    game.media_key = make_media_key(game.source, game.source_id);
    game.owned = true;
    if (const auto found = pieces.find(key); found != pieces.end()) {
      game.title = found->second.title.empty() ? found->second.original_title : found->second.title;
      game.cover_url = found->second.cover;
      game.steam_app_id = found->second.steam_app_id;
    }
    if (const auto found = marks.find(key); found != marks.end()) {
      game.tags = found->second.tags;
      game.hidden = found->second.hidden;
      game.marks_by = {Launcher::GogGalaxy};
    }
    if (const auto found = minutes.find(key); found != minutes.end()) game.playtime_minutes = found->second;
    if (const auto found = last_played.find(key); found != last_played.end()) game.last_played_at = found->second;
    if (const auto found = install_paths.find(key); found != install_paths.end()) {
      game.install = LauncherInstall{Launcher::GogGalaxy, "", "", release.id};
      if (!found->second.empty()) game.install_dir = path_from_utf8(found->second);
    }
    library.games.push_back(std::move(game));
  };
  for (const auto& row : tables[kLibrary].rows) add(sql_text(row[0]));
  for (const auto& row : tables[kPurchases].rows) add(sql_text(row[0]));
  // A game installed from GOG but missing from the owned lists still shows.
  for (const auto& row : tables[kInstalled].rows) add(fmt::format("gog_{}", sql_text(row[0])));
  return library;
}

SourceBatch read_gog_galaxy_database(const std::filesystem::path& database) {
  SourceBatch batch;
  const auto tables = read_launcher_tables("GOG GALAXY", database, gog_galaxy_tables(), batch);
  if (!tables) return batch;
  GalaxyLibrary library = gog_galaxy_games_from_tables(*tables);
  batch.games = std::move(library.games);
  batch.note = fmt::format("GOG GALAXY：{} 个游戏", batch.games.size());
  batch.note_detail = fmt::format("数据库 {}", path_to_utf8(database));
  if (library.steam_releases > 0) batch.note += fmt::format("；{} 个 Steam 版本只用于和 Steam 库对应", library.steam_releases);
  if (library.other_releases > 0) batch.note += fmt::format("；其他平台的 {} 个版本没有列出", library.other_releases);
  return batch;
}

SourceBatch read_gog_galaxy() {
  const auto program_data = program_data_dir();
  if (!program_data) return {};
  return read_gog_galaxy_database(*program_data / "GOG.com" / "Galaxy" / "storage" / "galaxy-2.0.db");
}

}  // namespace zf::platforms
