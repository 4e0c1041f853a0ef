#include "core/platforms/legendary_metadata.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <system_error>
#include <vector>

#include "core/platforms/epic_manifests.hpp"
#include "core/platforms/launcher_folders.hpp"
#include "core/util/env.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"
#include "core/util/utf8.hpp"

namespace zf::platforms {

namespace fs = std::filesystem;

namespace {

// The first element of `images` with a non-empty `url`, unless an element of
// type `preferred_type` with a url exists, which then wins.
std::optional<std::string> pick_cover(const Json& images, std::string_view preferred_type) {
  std::optional<std::string> first;
  for (const Json& image : images) {
    if (!image.is_object()) continue;
    std::string url = member_text(image, "url");
    if (url.empty()) continue;
    if (member_text(image, "type") == preferred_type) return url;
    // Only a fallback: the loop goes on, as an image of the preferred type may still follow.
    if (!first) first = std::move(url);
  }
  return first;
}

}  // namespace

std::unordered_map<std::string, LegendaryInstallPlace> legendary_installed_apps(std::string_view text) {
  std::unordered_map<std::string, LegendaryInstallPlace> apps;
  auto installed = parse_json(text);
  if (!installed || !installed->is_object()) return apps;
  for (const auto& [app_name, install] : installed->items()) {
    if (app_name.empty() || !install.is_object() || marked_dlc(install)) continue;
    LegendaryInstallPlace place;
    if (std::string path = member_text(install, "install_path"); !path.empty()) place.folder = path_from_utf8(path);
    if (const Json* size = find_member(install, "install_size"); size != nullptr && size->is_number_unsigned()) {
      place.size = size->get<std::uint64_t>();
    }
    apps.emplace(app_name, std::move(place));
  }
  return apps;
}

LegendaryInstalls read_legendary_installs(const fs::path& metadata_folder, Launcher launcher) {
  LegendaryInstalls installs;
  installs.launcher = launcher;
  auto text = read_file_limited(metadata_folder.parent_path() / "installed.json", kInstalledListByteLimit);
  if (text && is_valid_utf8(*text)) installs.apps = legendary_installed_apps(*text);
  return installs;
}

std::optional<PlatformGame> legendary_game_from_metadata(std::string_view text, const LegendaryInstalls& installs) {
  auto file = parse_json(text);
  if (!file || !file->is_object()) return std::nullopt;
  const Json* metadata = find_member(*file, "metadata");
  static const Json kNoObject = Json::object();
  const Json& inner = metadata != nullptr ? *metadata : kNoObject;

  // Legendary writes the title as `app_title` (and `metadata.title`); a plain
  // `title` is read first for files that carry one.
  std::string title = member_text(*file, "title");
  if (title.empty()) title = member_text(*file, "app_title");
  if (title.empty()) title = member_text(inner, "title");
  const std::string app_name = member_text(*file, "app_name");
  if (title.empty() && app_name.empty()) return std::nullopt;

  std::optional<std::string> cover;
  const Json* key_images = find_member(*file, "key_images");
  if (key_images != nullptr && key_images->is_array()) {
    cover = pick_cover(*key_images, "boxVertical");
  } else if (const Json* images = find_member(inner, "keyImages"); images != nullptr && images->is_array()) {
    cover = pick_cover(*images, "DieselGameBoxTall");
  }

  PlatformGame game;
  game.source = "epic";
  const std::string catalog_namespace = member_text(inner, "namespace");
  const std::string catalog_item = member_text(inner, "id");
  if (!catalog_namespace.empty() && !catalog_item.empty()) {
    game.source_id = fmt::format("{}:{}", catalog_namespace, catalog_item);
  } else {
    game.source_id = app_name.empty() ? title : app_name;
  }
  game.media_key = make_media_key("epic", game.source_id);
  game.title = title.empty() ? app_name : title;
  game.owned = true;
  game.cover_url = std::move(cover);
  if (const auto place = app_name.empty() ? installs.apps.end() : installs.apps.find(app_name);
      place != installs.apps.end()) {
    game.install = LauncherInstall{installs.launcher, catalog_namespace, catalog_item, app_name};
    game.install_dir = place->second.folder;
    game.size_on_disk = place->second.size;
  }
  return game;
}

SourceBatch read_legendary_folder(const fs::path& metadata_folder, LegendaryLimits limits,
                                  const std::unordered_set<std::string>& listed_keys, const LegendaryInstalls& installs) {
  SourceBatch batch;
  std::vector<fs::path> paths;
  std::error_code error;
  fs::directory_iterator it(metadata_folder, error);
  std::size_t listed = 0;
  if (!error) {
    for (; it != fs::directory_iterator(); it.increment(error)) {
      if (error || ++listed > kFolderEntryCap) break;
      if (it->path().extension() == ".json") paths.push_back(it->path());
    }
  }
  std::sort(paths.begin(), paths.end());

  std::uint64_t budget = limits.bytes;
  std::size_t examined = 0;
  std::size_t counted = 0;
  for (const fs::path& path : paths) {
    if (++examined > limits.files) break;
    std::error_code size_error;
    const std::uint64_t size = fs::file_size(path, size_error);
    if (size_error || size > kLauncherFileByteLimit) continue;
    // One large file ends the reading even when smaller ones follow, so the
    // total stays bounded without looking at every file's size.
    if (size > budget) break;
    budget -= size;
    auto text = read_file_limited(path, kLauncherFileByteLimit);
    if (!text || !is_valid_utf8(*text)) continue;
    if (auto game = legendary_game_from_metadata(*text, installs)) {
      if (!listed_keys.contains(game->media_key)) ++counted;
      batch.games.push_back(std::move(*game));
    }
  }
  batch.note = fmt::format("Legendary/Heroic：读到 {} 个游戏", counted);
  batch.note_detail = fmt::format("元数据目录 {}", metadata_folder.string());
  return batch;
}

std::optional<fs::path> legendary_config_dir() {
  // This value is the folder itself, whereas XDG_CONFIG_HOME below is a parent that gets
  // "legendary" appended.
  if (auto path = env_var_nonblank("LEGENDARY_CONFIG_PATH")) return path_from_utf8(*path);
  if (auto config = env_var_nonblank("XDG_CONFIG_HOME")) return path_from_utf8(*config) / "legendary";
  if (auto home = legendary_home_dir()) return *home / ".config" / "legendary";
  return std::nullopt;
}

std::vector<fs::path> heroic_legendary_config_dirs() {
  std::vector<fs::path> folders;
  for (const fs::path& heroic : heroic_config_dirs()) folders.push_back(heroic / "legendaryConfig" / "legendary");
  return folders;
}

SourceBatch read_legendary_metadata(const std::unordered_set<std::string>& listed_keys) {
  SourceBatch result;
  struct Folder {
    fs::path path;
    Launcher launcher;
  };
  std::vector<Folder> folders;
  if (auto config = legendary_config_dir()) {
    fs::path folder = *config / "metadata";
    if (is_directory_at(folder)) folders.push_back(Folder{std::move(folder), Launcher::Legendary});
  }
  for (const fs::path& heroic : heroic_legendary_config_dirs()) {
    fs::path folder = heroic / "metadata";
    if (!is_directory_at(folder)) continue;
    const bool seen = std::any_of(folders.begin(), folders.end(), [&folder](const Folder& earlier) {
      std::error_code error;
      return fs::equivalent(earlier.path, folder, error);
    });
    if (!seen) folders.push_back(Folder{std::move(folder), Launcher::Heroic});
  }

  std::unordered_map<std::string, std::size_t> index_of_key;
  for (const Folder& folder : folders) {
    SourceBatch batch = read_legendary_folder(folder.path, LegendaryLimits{}, listed_keys,
                                              read_legendary_installs(folder.path, folder.launcher));
    for (auto& game : batch.games) {
      const auto [slot, fresh] = index_of_key.try_emplace(game.media_key, result.games.size());
      if (fresh) {
        result.games.push_back(std::move(game));
      } else if (PlatformGame& kept = result.games[slot->second]; !kept.install && game.install) {
        kept.install = std::move(game.install);
        kept.install_dir = std::move(game.install_dir);
        kept.size_on_disk = game.size_on_disk;
      }
    }
    append_note(result, batch);
  }
  return result;
}

}  // namespace zf::platforms
