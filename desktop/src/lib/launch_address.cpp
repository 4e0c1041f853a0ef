#include "desktop/src/lib/launch_address.hpp"

#include <fmt/format.h>

#include "core/steam/shortcuts.hpp"

namespace zf {
namespace {

bool unreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

}  // namespace

std::string percent_encode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (unreserved(byte)) {
      out += c;
    } else {
      out += fmt::format("%{:02X}", byte);
    }
  }
  return out;
}

std::string steam_play_address(std::uint32_t appid) { return fmt::format("steam://rungameid/{}", appid); }

std::string steam_shortcut_play_address(std::uint32_t appid) {
  return fmt::format("steam://rungameid/{}", steam::shortcut_game_id(appid));
}

std::string steam_install_address(std::uint32_t appid) { return fmt::format("steam://install/{}", appid); }

std::string steam_store_address(std::uint32_t appid) {
  return fmt::format("https://store.steampowered.com/app/{}/", appid);
}

std::string_view launcher_scheme(platforms::Launcher launcher) {
  using platforms::Launcher;
  switch (launcher) {
    case Launcher::EpicLauncher:
      return "com.epicgames.launcher";
    case Launcher::Legendary:
    case Launcher::Heroic:
      return "heroic";
    case Launcher::GogGalaxy:
      return "goggalaxy";
    case Launcher::Battlenet:
      return "battlenet";
    case Launcher::Amazon:
      return "amazon-games";
    case Launcher::Itch:
      return "itch";
    case Launcher::Lutris:
      return "lutris";
    case Launcher::Ea:
      return "origin2";
    case Launcher::Ubisoft:
      return "uplay";
    case Launcher::Xbox:
      break;
  }
  // The Xbox app's games open through the shell's application folder, which
  // every Windows has.
  return "";
}

namespace {

// The ids of a comma-separated list, each percent-encoded, the commas kept.
std::string encoded_list(std::string_view ids) {
  std::string out;
  for (std::size_t start = 0;;) {
    const std::size_t comma = ids.find(',', start);
    out += percent_encode(ids.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return out;
    out += ',';
    start = comma + 1;
  }
}

}  // namespace

std::string launcher_play_address(const platforms::LauncherInstall& install) {
  using platforms::Launcher;
  const std::string id = percent_encode(install.app_name);
  switch (install.launcher) {
    case Launcher::EpicLauncher:
      break;
    case Launcher::Legendary:
      return fmt::format("heroic://launch?appName={}&runner=legendary", id);
    case Launcher::Heroic:
      return fmt::format("heroic://launch?appName={}&runner={}", id, heroic_runner_key(install.runner));
    case Launcher::GogGalaxy:
      return fmt::format("goggalaxy://openGameView/{}", id);
    case Launcher::Battlenet:
      return fmt::format("battlenet://{}", id);
    case Launcher::Amazon:
      return fmt::format("amazon-games://play/{}", id);
    case Launcher::Itch:
      return fmt::format("itch://caves/{}/launch", id);
    case Launcher::Lutris:
      return fmt::format("lutris:rungameid/{}", id);
    case Launcher::Ea:
      return fmt::format("origin2://game/launch?offerIds={}", encoded_list(install.app_name));
    case Launcher::Ubisoft:
      return fmt::format("uplay://launch/{}/0", id);
    case Launcher::Xbox:
      return fmt::format("shell:AppsFolder\\{}!{}", percent_encode(install.catalog_namespace),
                         percent_encode(install.catalog_item));
  }
  std::string ids;
  if (!install.catalog_namespace.empty() && !install.catalog_item.empty()) {
    ids = fmt::format("{}:{}:", percent_encode(install.catalog_namespace), percent_encode(install.catalog_item));
  }
  return fmt::format("com.epicgames.launcher://apps/{}{}?action=launch&silent=true", ids, id);
}

std::string epic_store_address(std::string_view title) {
  return fmt::format("https://store.epicgames.com/browse?q={}", percent_encode(title));
}

std::string xbox_store_address(std::string_view catalog_id) {
  return fmt::format("https://www.xbox.com/games/store/_/{}", percent_encode(catalog_id));
}

std::string file_uri(const std::filesystem::path& absolute) {
  const std::u8string generic = absolute.generic_u8string();
  std::string path(generic.begin(), generic.end());
  std::string out = "file://";
  // A Windows path starts with its drive ("C:/..."), which a URI puts after a
  // slash of its own.
  if (!path.starts_with('/')) out += '/';
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (unreserved(byte) || c == '/' || c == ':') {
      out += c;
    } else {
      out += fmt::format("%{:02X}", byte);
    }
  }
  return out;
}

}  // namespace zf
