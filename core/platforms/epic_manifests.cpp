#include "core/platforms/epic_manifests.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

#include "core/util/env.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"
#include "core/util/utf8.hpp"

namespace zf::platforms {

namespace fs = std::filesystem;

std::optional<PlatformGame> epic_game_from_manifest(std::string_view text) {
  auto manifest = parse_json(text);
  if (!manifest || !manifest->is_object()) return std::nullopt;
  const std::string app_name = member_text(*manifest, "AppName");
  const std::string catalog_namespace = member_text(*manifest, "CatalogNamespace");
  const std::string catalog_item_id = member_text(*manifest, "CatalogItemId");
  const std::string display_name = member_text(*manifest, "DisplayName");

  std::string source_id;
  if (!catalog_item_id.empty()) {
    source_id = catalog_namespace.empty() ? catalog_item_id : fmt::format("{}:{}", catalog_namespace, catalog_item_id);
  } else {
    source_id = app_name;
  }
  if (source_id.empty()) return std::nullopt;

  PlatformGame game;
  game.media_key = make_media_key("epic", source_id);
  game.source = "epic";
  game.source_id = std::move(source_id);
  game.title = display_name.empty() ? app_name : display_name;
  game.owned = true;
  // A manifest in this folder is the launcher's record of an installation;
  // its launch address needs the app name.
  if (!app_name.empty()) {
    game.install = LauncherInstall{Launcher::EpicLauncher, catalog_namespace, catalog_item_id, app_name};
    if (std::string folder = member_text(*manifest, "InstallLocation"); !folder.empty()) {
      game.install_dir = path_from_utf8(folder);
    }
    if (const Json* size = find_member(*manifest, "InstallSize"); size != nullptr && size->is_number_unsigned()) {
      game.size_on_disk = size->get<std::uint64_t>();
    }
  }
  return game;
}

SourceBatch read_epic_manifests() {
  SourceBatch batch;
  const std::string base = env_var("ProgramData").value_or("C:/ProgramData");
  if (trim_unicode_space(base).empty()) return batch;
  const fs::path folder = path_from_utf8(base) / "Epic/EpicGamesLauncher/Data/Manifests";
  if (!is_directory_at(folder)) return batch;

  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (!error) {
    std::size_t seen = 0;
    for (; it != fs::directory_iterator(); it.increment(error)) {
      if (error) break;
      if (++seen > kEpicManifestEntryLimit) break;
      const fs::directory_entry& entry = *it;
      if (entry.path().extension() != ".item") continue;
      std::error_code size_error;
      const std::uint64_t size = entry.file_size(size_error);
      if (size_error || size > kLauncherFileByteLimit) continue;
      auto text = read_file_limited(entry.path(), kLauncherFileByteLimit);
      if (!text || !is_valid_utf8(*text)) continue;
      if (auto game = epic_game_from_manifest(*text)) batch.games.push_back(std::move(*game));
    }
  }
  batch.note = fmt::format("Epic 启动器：本机装了 {} 个游戏", batch.games.size());
  batch.note_detail = fmt::format("清单目录 {}", folder.string());
  return batch;
}

}  // namespace zf::platforms
