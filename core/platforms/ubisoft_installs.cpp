#include "core/platforms/ubisoft_installs.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "core/platforms/registry.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"
#include "core/util/utf8.hpp"

namespace zf::platforms {

namespace {

constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

bool is_install_id(std::string_view id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The launcher writes its folders with forward slashes and a trailing one
// ("C:/Program Files (x86)/Ubisoft/Ubisoft Game Launcher/games/Far Cry 5/").
// A drive's root keeps its separator: "C:" alone names the drive's current
// folder.
std::string folder_text(std::string_view install_dir) {
  std::string folder(trim_unicode_space(install_dir));
  std::replace_if(folder.begin(), folder.end(), [](char c) { return c == '/' || c == '\\'; }, kSeparator);
  while (folder.size() > 1 && folder.back() == kSeparator && folder[folder.size() - 2] != ':') folder.pop_back();
  return folder;
}

}  // namespace

std::vector<PlatformGame> ubisoft_installs_from_entries(std::span<const UbisoftInstallEntry> entries) {
  std::vector<PlatformGame> games;
  std::unordered_set<std::string> seen;
  for (const UbisoftInstallEntry& entry : entries) {
    if (!is_install_id(entry.id)) continue;
    const std::string folder = folder_text(entry.install_dir);
    if (folder.empty()) continue;
    const std::filesystem::path path = path_from_utf8(folder);
    if (!is_directory_at(path) || !seen.insert(entry.id).second) continue;
    PlatformGame game;
    game.source = "ubisoft";
    game.source_id = entry.id;
    game.media_key = make_media_key(game.source, game.source_id);
    game.title = folder.substr(folder.find_last_of(kSeparator) + 1);
    game.owned = true;
    game.install = LauncherInstall{Launcher::Ubisoft, "", "", entry.id};
    game.install_dir = path;
    games.push_back(std::move(game));
  }
  return games;
}

SourceBatch read_ubisoft_installs_at(std::span<const std::string_view> keys) {
  SourceBatch batch;
  for (const std::string_view key : keys) {
    const std::vector<std::string> subkeys = registry_subkeys(RegistryRoot::LocalMachine, key);
    if (subkeys.empty() && !registry_values(RegistryRoot::LocalMachine, key)) continue;
    std::vector<UbisoftInstallEntry> entries;
    entries.reserve(subkeys.size());
    for (const std::string& subkey : subkeys) {
      const auto values = registry_values(RegistryRoot::LocalMachine, fmt::format("{}\\{}", key, subkey));
      if (!values) continue;
      const auto install_dir = values->find("InstallDir");
      entries.push_back({subkey, install_dir == values->end() ? std::string() : install_dir->second});
    }
    batch.games = ubisoft_installs_from_entries(entries);
    batch.note = fmt::format("Ubisoft Connect：本机装了 {} 个游戏", batch.games.size());
    batch.note_detail = fmt::format("注册表 HKLM\\{}", key);
    break;
  }
  return batch;
}

SourceBatch read_ubisoft_installs() { return read_ubisoft_installs_at(kUbisoftInstallsKeys); }

}  // namespace zf::platforms
