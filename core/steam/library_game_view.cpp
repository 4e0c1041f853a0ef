#include "core/steam/library_game_view.hpp"

#include "core/steam/app_facts_names.hpp"
#include "core/util/utc_time.hpp"

namespace zf::steam::library_detail {
namespace {

std::optional<std::string_view> view_or_none(const std::optional<std::string>& text) {
  return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

std::optional<std::string> copy_or_none(const std::optional<std::string_view>& text) {
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

// The facts of the app-information cache, as SteamGame shows them.
void add_facts(GameView& game, const AppInfoView& info, GameScratch& scratch) {
  game.genres = info.genres;
  game.features = info.features;
  game.developers.joined = info.developers;
  game.publishers.joined = info.publishers;
  const std::uint32_t released = info.steam_release_date != 0 ? info.steam_release_date : info.original_release_date;
  scratch.release_date = format_utc_date(released);
  game.release_date = view_or_none(scratch.release_date);
  if (info.review_percent) game.review_percent = *info.review_percent;
  game.deck_status = deck_status_name(info.deck);
  if ((info.chinese & kLanguagesListed) != 0) {
    game.chinese_support = ChineseSupport{(info.chinese & kChineseInterface) != 0, (info.chinese & kChineseAudio) != 0,
                                          (info.chinese & kChineseSubtitles) != 0};
  }
}

}  // namespace

GameView view_of_app(const LibraryRead& read, const LibraryRead::App& app, GameScratch& scratch) {
  GameView game;
  game.appid = app.appid;
  scratch.last_played_at.reset();
  const std::optional<AppInfoView> info = read.app_info->find(app.appid);
  if (info) {
    game.name_zh = info->name_zh;
    game.app_type = info->app_type;
    add_facts(game, *info, scratch);
  }
  if (read.owned.licences == LicenceState::Read) {
    game.steam_owned = app.own_licence.has_value();
    if (app.own_licence) game.family_shared = !*app.own_licence;
  }
  if (app.manifest) {
    const InstalledApp& manifest = *app.manifest;
    game.name = manifest.name ? view_or_none(manifest.name) : (info ? info->name : std::nullopt);
    if (app.playtime) {
      game.playtime_minutes = app.playtime->playtime_minutes;
      if (app.playtime->last_played != 0) scratch.last_played_at = format_utc_timestamp(app.playtime->last_played);
    }
    if (!scratch.last_played_at && manifest.last_played) {
      scratch.last_played_at = format_utc_timestamp(*manifest.last_played);
    }
    game.installed = manifest.state == InstallState::Installed || manifest.state == InstallState::UpdateRequired;
    if (read.owned.licences != LicenceState::Read) game.steam_owned = true;
    game.install_dir = view_or_none(manifest.install_dir);
    game.size_on_disk = manifest.size_on_disk;
    game.install_state = manifest.state;
    game.steamapps_folder = &manifest.steamapps;
  } else if (app.playtime) {
    if (info) game.name = info->name;
    game.playtime_minutes = app.playtime->playtime_minutes;
    scratch.last_played_at = format_utc_timestamp(app.playtime->last_played);
  } else {
    // Owned, neither installed nor played here.
    if (info) game.name = info->name;
    game.installed = false;
  }
  game.last_played_at = view_or_none(scratch.last_played_at);
  return game;
}

GameView view_of_shortcut(const Shortcut& shortcut, GameScratch& scratch) {
  GameView game;
  game.appid = shortcut.appid;
  if (!shortcut.name.empty()) game.name = shortcut.name;
  game.app_type = "shortcut";
  game.installed = true;
  scratch.last_played_at = format_utc_timestamp(shortcut.last_played);
  game.last_played_at = view_or_none(scratch.last_played_at);
  return game;
}

GameView view_of(const SteamGame& game) {
  GameView view;
  view.appid = game.appid;
  view.name = view_or_none(game.name);
  view.name_zh = view_or_none(game.name_zh);
  view.playtime_minutes = game.playtime_minutes;
  view.last_played_at = view_or_none(game.last_played_at);
  view.installed = game.installed;
  view.cover_url = view_or_none(game.cover_url);
  view.steam_owned = game.steam_owned;
  view.app_type = view_or_none(game.app_type);
  view.install_dir = view_or_none(game.install_dir);
  view.size_on_disk = game.size_on_disk;
  view.install_state = game.install_state;
  view.family_shared = game.family_shared;
  view.genres = game.genres;
  view.features = game.features;
  view.developers.names = game.developers;
  view.publishers.names = game.publishers;
  view.release_date = view_or_none(game.release_date);
  view.review_percent = game.review_percent;
  view.deck_status = game.deck_status;
  view.chinese_support = game.chinese_support;
  if (game.steamapps_folder) view.steamapps_folder = &*game.steamapps_folder;
  return view;
}

SteamGame game_of(const GameView& view) {
  SteamGame game;
  game.appid = view.appid;
  game.name = copy_or_none(view.name);
  game.name_zh = copy_or_none(view.name_zh);
  game.playtime_minutes = view.playtime_minutes;
  game.last_played_at = copy_or_none(view.last_played_at);
  game.installed = view.installed;
  game.cover_url = copy_or_none(view.cover_url);
  game.steam_owned = view.steam_owned;
  game.app_type = copy_or_none(view.app_type);
  game.install_dir = copy_or_none(view.install_dir);
  game.size_on_disk = view.size_on_disk;
  game.install_state = view.install_state;
  game.family_shared = view.family_shared;
  game.genres.assign(view.genres.begin(), view.genres.end());
  game.features.assign(view.features.begin(), view.features.end());
  view.developers.for_each([&](std::string_view name) { game.developers.emplace_back(name); });
  view.publishers.for_each([&](std::string_view name) { game.publishers.emplace_back(name); });
  game.release_date = copy_or_none(view.release_date);
  game.review_percent = view.review_percent;
  game.deck_status = view.deck_status;
  game.chinese_support = view.chinese_support;
  if (view.steamapps_folder) game.steamapps_folder = *view.steamapps_folder;
  return game;
}

}  // namespace zf::steam::library_detail
