#include "core/platforms/gog_client_installs.hpp"

#include <fmt/format.h>

#include <unordered_set>

#include "core/util/file.hpp"
#include "core/util/path_text.hpp"
#include "core/util/utf8.hpp"

namespace zf::platforms {

namespace fs = std::filesystem;

namespace {

std::string value_of(const RegistryValues& values, std::string_view name) {
  const auto found = values.find(std::string(name));
  return found == values.end() ? std::string() : std::string(trim_unicode_space(found->second));
}

}  // namespace

std::optional<PlatformGame> gog_client_game(std::string_view subkey, const RegistryValues& values,
                                            std::string_view info_text) {
  std::string id = value_of(values, "gameID");
  if (id.empty()) id = subkey;
  if (id.empty()) return std::nullopt;
  const std::string depends_on = value_of(values, "dependsOn");
  if (!depends_on.empty() && depends_on != id) return std::nullopt;
  PlatformGame game;
  game.source = "gog";
  game.source_id = id;
  game.media_key = make_media_key(game.source, game.source_id);
  game.title = value_of(values, "gameName");
  if (game.title.empty()) {
    if (const auto info = parse_json(info_text)) game.title = member_text(*info, "name");
  }
  game.owned = true;
  game.install = LauncherInstall{Launcher::GogGalaxy, "", "", id};
  if (std::string path = value_of(values, "path"); !path.empty()) game.install_dir = path_from_utf8(path);
  return game;
}

SourceBatch read_gog_client_installs_at(std::span<const std::string_view> keys) {
  SourceBatch batch;
  for (const std::string_view key : keys) {
    const std::vector<std::string> subkeys = registry_subkeys(RegistryRoot::LocalMachine, key);
    if (subkeys.empty()) continue;
    std::unordered_set<std::string> seen;
    for (const std::string& subkey : subkeys) {
      const auto values = registry_values(RegistryRoot::LocalMachine, fmt::format("{}\\{}", key, subkey));
      if (!values) continue;
      std::string info;
      const std::string path = value_of(*values, "path");
      const std::string id = value_of(*values, "gameID");
      if (!path.empty() && !id.empty()) {
        auto text = read_file_limited(path_from_utf8(path) / fmt::format("goggame-{}.info", id), kMebibyte);
        if (text && is_valid_utf8(*text)) info = std::move(*text);
      }
      auto game = gog_client_game(subkey, *values, info);
      if (game && seen.insert(game->media_key).second) batch.games.push_back(std::move(*game));
    }
    batch.note = fmt::format("GOG GALAXY：本机装了 {} 个游戏", batch.games.size());
    batch.note_detail = fmt::format("注册表 HKLM\\{}", key);
    break;
  }
  return batch;
}

SourceBatch read_gog_client_installs() { return read_gog_client_installs_at(kGogGamesKeys); }

}  // namespace zf::platforms
