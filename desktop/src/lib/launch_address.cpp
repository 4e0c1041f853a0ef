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
  return launcher == platforms::Launcher::EpicLauncher ? "com.epicgames.launcher" : "heroic";
}

std::string launcher_play_address(const platforms::LauncherInstall& install) {
  if (install.launcher != platforms::Launcher::EpicLauncher) {
    return fmt::format("heroic://launch?appName={}&runner=legendary", percent_encode(install.app_name));
  }
  std::string ids;
  if (!install.catalog_namespace.empty() && !install.catalog_item.empty()) {
    ids = fmt::format("{}:{}:", percent_encode(install.catalog_namespace), percent_encode(install.catalog_item));
  }
  return fmt::format("com.epicgames.launcher://apps/{}{}?action=launch&silent=true", ids,
                     percent_encode(install.app_name));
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
