#include "desktop/src/lib/steam_root_setting.hpp"

#include "desktop/src/lib/settings_file.hpp"

namespace zf {

std::optional<std::string> chosen_steam_root() {
  auto file = SettingsFile::in_program_folder();
  if (!file) return std::nullopt;
  const auto settings = file->read();
  const auto& value = settings.values["steamRoot"];
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

Expected<steam::SteamRoot, CommandError> configured_steam_root() {
  return steam::discover_steam_root(chosen_steam_root());
}

Expected<void, CommandError> check_chosen_steam_root(const std::string& path) {
  if (!path.empty() && steam::score_root(steam::normalize_root_path(path)).score > 0) return {};
  return make_unexpected(CommandError{
      "invalid_steam_root",
      "这个文件夹不像 Steam 的文件夹：里面没有 config、userdata 或 libraryfolders.vdf。请选择 Steam 的安装文件夹。"});
}

}  // namespace zf
