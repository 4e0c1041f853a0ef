#include "core/platforms/collect.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <future>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "core/platforms/amazon_games.hpp"
#include "core/platforms/battlenet_products.hpp"
#include "core/platforms/epic_manifests.hpp"
#include "core/platforms/gog_client_installs.hpp"
#include "core/platforms/gog_galaxy.hpp"
#include "core/platforms/gog_profile.hpp"
#include "core/platforms/heroic_stores.hpp"
#include "core/platforms/itch_caves.hpp"
#include "core/platforms/lutris_library.hpp"
#include "core/platforms/legendary_metadata.hpp"
#include "core/platforms/psplus_pool.hpp"
#include "core/platforms/ubisoft_installs.hpp"
#include "core/platforms/xbox_catalog.hpp"
#include "core/platforms/xbox_installs.hpp"
#include "core/steam/appinfo.hpp"
#include "core/store/match.hpp"
#include "core/util/utf8.hpp"

namespace zf::platforms {

namespace {

// Keeps the first record of every media key.
void drop_repeated_keys(std::vector<PlatformGame>& games) {
  // The set lives outside the predicate, which holds it by reference, so copies of the predicate
  // made by the algorithm still share one memory of seen keys.
  std::unordered_set<std::string> seen;
  std::erase_if(games, [&seen](const PlatformGame& game) { return !seen.insert(game.media_key).second; });
}

// A game installed through both the Epic launcher and Legendary/Heroic has
// one key in both. The launcher's record stays and takes the Legendary
// title, cover and install where it has none; the Legendary record is
// dropped.
void complete_from_legendary(std::vector<PlatformGame>& launcher, std::vector<PlatformGame>& legendary) {
  std::unordered_map<std::string, PlatformGame*> by_key;
  for (PlatformGame& game : launcher) by_key.try_emplace(game.media_key, &game);
  std::erase_if(legendary, [&by_key](PlatformGame& game) {
    const auto found = by_key.find(game.media_key);
    if (found == by_key.end()) return false;
    PlatformGame& kept = *found->second;
    if (trim_unicode_space(kept.title).empty() && !trim_unicode_space(game.title).empty()) kept.title = game.title;
    if (!kept.cover_url && game.cover_url) kept.cover_url = game.cover_url;
    if (!kept.install && game.install) {
      kept.install = game.install;
      kept.install_dir = game.install_dir;
      kept.size_on_disk = game.size_on_disk;
    }
    return true;
  });
}

// The marks of two launchers' records of one game: the tags of both (the
// first's order, then the second's new ones), a favourite when either says so,
// and hidden only when every launcher that keeps the mark says so, so that a
// game hidden in one launcher but shown in another stays in view.
void merge_marks(PlatformGame& kept, const PlatformGame& game) {
  for (const std::string& tag : game.tags) {
    if (std::find(kept.tags.begin(), kept.tags.end(), tag) == kept.tags.end()) kept.tags.push_back(tag);
  }
  if (game.favorite) kept.favorite = kept.favorite.value_or(false) || *game.favorite;
  if (game.hidden) kept.hidden = kept.hidden.value_or(true) && *game.hidden;
  for (const Launcher launcher : game.marks_by) {
    if (std::find(kept.marks_by.begin(), kept.marks_by.end(), launcher) == kept.marks_by.end()) {
      kept.marks_by.push_back(launcher);
    }
  }
}

// Records of one store with one id are one game: the same file imported
// twice, a file that repeats an id, an install and an import of one game.
// The first record (a launcher's own, which the assembly adds before any
// import) keeps its title and install; owned is true if any record says so,
// the play time is the largest, the last-played time the latest, the marks
// merge as merge_marks says, and what the first lacks comes from the rest.
void merge_repeated_keys(std::vector<PlatformGame>& games) {
  std::unordered_map<std::string, std::size_t> first_of;
  std::vector<PlatformGame> merged;
  merged.reserve(games.size());
  for (PlatformGame& game : games) {
    const auto [slot, fresh] = first_of.try_emplace(game.media_key, merged.size());
    if (fresh) {
      merged.push_back(std::move(game));
      continue;
    }
    PlatformGame& kept = merged[slot->second];
    if (trim_unicode_space(kept.title).empty()) kept.title = game.title;
    if (game.owned && (!kept.owned || *game.owned)) kept.owned = game.owned;
    if (game.playtime_minutes && (!kept.playtime_minutes || *game.playtime_minutes > *kept.playtime_minutes)) {
      kept.playtime_minutes = game.playtime_minutes;
    }
    if (!kept.cover_url) kept.cover_url = game.cover_url;
    if (!kept.steam_app_id) kept.steam_app_id = game.steam_app_id;
    if (kept.second_title.empty()) kept.second_title = game.second_title;
    if (!kept.install) kept.install = game.install;
    // The folder and size go with an install; the last time played is the
    // latest any launcher saw (the UTC texts sort as times).
    if (!kept.install_dir) {
      kept.install_dir = game.install_dir;
      kept.size_on_disk = game.size_on_disk;
    }
    if (game.last_played_at && (!kept.last_played_at || *game.last_played_at > *kept.last_played_at)) {
      kept.last_played_at = game.last_played_at;
    }
    merge_marks(kept, game);
    if (!kept.cover_file) {
      kept.cover_file = std::move(game.cover_file);
      kept.cover_folder = std::move(game.cover_folder);
    }
  }
  games = std::move(merged);
}

class Assembly {
 public:
  // `source` is the platform key the batch's note speaks of.
  void add(SourceBatch batch, std::string_view source) {
    if (batch.games.empty() && batch.note.empty()) return;
    std::move(batch.games.begin(), batch.games.end(), std::back_inserter(result_.games));
    if (batch.note.empty()) return;
    result_.notes.push_back(
        SourceNote{batch.note_kind, std::move(batch.note), std::string(source), std::move(batch.note_detail)});
  }
  PlatformCollection& result() { return result_; }

 private:
  PlatformCollection result_;
};

// The match is made once for every record after the assembly.
PlatformGame record_of(const ImportedGame& entry) {
  PlatformGame game;
  game.media_key = make_media_key(entry.source, entry.source_id);
  game.source = entry.source;
  game.source_id = entry.source_id;
  game.title = entry.title;
  game.owned = entry.owned;
  game.playtime_minutes = entry.playtime_minutes;
  game.cover_url = entry.cover_url;
  game.steam_app_id = entry.steam_app_id;
  return game;
}

// The records of imported entries in the entries' order. They carry no note
// of their own: the import tells of every file what it gave.
std::vector<PlatformGame> imported_records(const std::vector<ImportedGame>& imported) {
  std::vector<PlatformGame> records;
  records.reserve(imported.size());
  for (const ImportedGame& entry : imported) records.push_back(record_of(entry));
  return records;
}

// The app-information name for an empty title: the Simplified-Chinese name,
// else the name, each trimmed and only when not blank.
std::optional<std::string> app_info_title(const steam::AppInfoMap& app_info, std::uint32_t appid) {
  const auto info = app_info.find(appid);
  if (!info) return std::nullopt;
  for (const auto& name : {info->name_zh, info->name}) {
    if (!name) continue;
    const std::string_view trimmed = trim_unicode_space(*name);
    // trimmed only views the text in name, so the result is a string of its own.
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return std::nullopt;
}

}  // namespace

PlatformSources PlatformSources::real() {
  PlatformSources sources;
  sources.epic_manifests = read_epic_manifests;
  sources.legendary_metadata = read_legendary_metadata;
  sources.xbox_catalog = read_xbox_catalog;
  sources.psplus_pool = [](net::RequestDeadline until) { return fetch_psplus_pool(until); };
  sources.gog_profile = [](std::string_view user, net::RequestDeadline until) { return fetch_gog_profile(user, until); };
  sources.local_launchers = read_local_launchers;
  return sources;
}

std::vector<SourceBatch> read_local_launchers() {
  std::vector<SourceBatch> batches;
  // Each reader with the platform its note tells of (Heroic's lists GOG's
  // games first).
  const std::pair<SourceBatch (*)(), std::string_view> readers[] = {
      {read_lutris_library, "lutris"},    {read_itch_caves, "itch"},
      {read_heroic_stores, "gog"},        {read_gog_galaxy, "gog"},
      {read_gog_client_installs, "gog"},  {read_battlenet_products, "battlenet"},
      {read_amazon_games, "amazon"},      {read_ubisoft_installs, "ubisoft"},
      {read_xbox_installs, "xbox"},
  };
  for (const auto& [read, source] : readers) {
    SourceBatch batch = read();
    if (batch.games.empty() && batch.note.empty()) continue;
    if (batch.note_source.empty()) batch.note_source = source;
    batches.push_back(std::move(batch));
  }
  return batches;
}

std::vector<PlatformGame> read_local_launcher_games() {
  std::vector<PlatformGame> games = collect_epic_games().games;
  for (SourceBatch& batch : read_local_launchers()) {
    games.insert(games.end(), std::make_move_iterator(batch.games.begin()), std::make_move_iterator(batch.games.end()));
  }
  return games;
}

// No notes give an empty string, which Assembly takes as "no note".
std::string join_notes(const std::vector<std::string>& notes) { return fmt::format("{}", fmt::join(notes, " + ")); }

std::string join_notes(const std::vector<SourceNote>& notes) {
  std::vector<std::string> texts;
  texts.reserve(notes.size());
  for (const SourceNote& note : notes) texts.push_back(log_text(note));
  return join_notes(texts);
}

Json to_json(const std::vector<SourceNote>& notes) {
  Json out = Json::array();
  for (const SourceNote& note : notes) out.push_back(to_json(note));
  return out;
}

SourceBatch collect_epic_games(const PlatformSources& sources) {
  SourceBatch launcher = sources.epic_manifests();
  std::unordered_set<std::string> launcher_keys;
  for (const PlatformGame& game : launcher.games) launcher_keys.insert(game.media_key);
  SourceBatch legendary = sources.legendary_metadata(launcher_keys);
  SourceBatch epic;
  epic.games = std::move(launcher.games);
  complete_from_legendary(epic.games, legendary.games);
  std::move(legendary.games.begin(), legendary.games.end(), std::back_inserter(epic.games));
  drop_repeated_keys(epic.games);
  std::vector<std::string> notes;
  std::vector<std::string> details;
  for (SourceBatch* part : {&launcher, &legendary}) {
    if (part->note.empty()) continue;
    notes.push_back(std::move(part->note));
    if (!part->note_detail.empty()) details.push_back(std::move(part->note_detail));
    if (part->note_kind == NoteKind::Warning) epic.note_kind = NoteKind::Warning;
  }
  epic.note = fmt::format("{}", fmt::join(notes, "；"));
  epic.note_detail = fmt::format("{}", fmt::join(details, "；"));
  return epic;
}

PlatformCollection collect_platform_games(const std::filesystem::path& steam_root,
                                          const std::optional<std::filesystem::path>& assets_dir,
                                          const std::optional<std::string>& gog_username,
                                          const std::vector<steam::SteamGame>& library,
                                          const std::vector<ImportedGame>& imported, const PlatformSources& sources) {
  const store::SteamIndex index = store::build_steam_index(library);
  Assembly assembly;

  assembly.add(collect_epic_games(sources), "epic");
  if (sources.local_launchers) {
    for (SourceBatch& batch : sources.local_launchers()) {
      const std::string source = batch.note_source;
      assembly.add(std::move(batch), source);
    }
  }
  if (assets_dir) assembly.add(sources.xbox_catalog(*assets_dir), "xbox");
  {
    const auto until = std::chrono::steady_clock::now() + kNetworkSourcesBudget;
    const std::string_view user = gog_username ? trim_unicode_space(*gog_username) : std::string_view();
    // The GOG pages load on a thread of their own while the data file loads
    // here; get() hands back the batch or rethrows what ended the thread.
    std::future<SourceBatch> gog;
    if (!user.empty()) gog = std::async(std::launch::async, sources.gog_profile, user, until);
    assembly.add(sources.psplus_pool(until), "psplus");
    if (gog.valid()) {
      SourceBatch batch = gog.get();
      drop_repeated_keys(batch.games);
      assembly.add(std::move(batch), "gog");
    }
  }
  for (PlatformGame& record : imported_records(imported)) assembly.result().games.push_back(std::move(record));

  PlatformCollection& result = assembly.result();
  // Without a Steam folder there is no app-information cache to name a game.
  const steam::SharedAppInfoMap app_info =
      steam_root.empty() ? std::make_shared<const steam::AppInfoMap>() : steam::load_app_info(steam_root);

  merge_repeated_keys(result.games);
  for (PlatformGame& game : result.games) {
    const store::SteamMatch match = store::match_steam(index, game.title, game.steam_app_id, game.second_title);
    game.steam_owned = match.steam_owned;
    if (!game.steam_app_id) game.steam_app_id = match.steam_app_id;
    if (!game.steam_match_name) game.steam_match_name = match.steam_match_name;
    if (match.kind) game.steam_match = std::string(store::match_kind_key(*match.kind));
  }
  for (PlatformGame& game : result.games) {
    if (!trim_unicode_space(game.title).empty()) continue;
    if (game.steam_match_name) {
      game.title = *game.steam_match_name;
    } else if (game.steam_app_id) {
      if (auto name = app_info_title(*app_info, *game.steam_app_id)) game.title = std::move(*name);
    }
  }

  std::stable_sort(result.games.begin(), result.games.end(), [](const PlatformGame& a, const PlatformGame& b) {
    if (a.source != b.source) return a.source < b.source;
    return a.media_key < b.media_key;
  });
  return std::move(result);
}

}  // namespace zf::platforms
