#include "desktop/src/lib/steam_root_setting.hpp"

#include <mutex>

#include "core/util/env.hpp"
#include "core/util/path_text.hpp"
#include "desktop/demo/demo_env.hpp"
#include "desktop/src/lib/assets.hpp"
#include "desktop/src/lib/settings_file.hpp"

namespace zf {
namespace {

// The demo machine's Steam folder once opened: process-wide, set at most
// once by open_demo_machine and read by every command, under the mutex.
struct DemoChoice {
  std::mutex mutex;
  std::optional<std::string> root;
};

DemoChoice& demo_choice() {
  static DemoChoice* choice = new DemoChoice();  // never destroyed: commands may run until exit
  return *choice;
}

std::optional<std::string> demo_root() {
  auto& choice = demo_choice();
  const std::lock_guard lock(choice.mutex);
  return choice.root;
}

}  // namespace

std::optional<std::string> chosen_steam_root() {
  auto file = SettingsFile::in_program_folder();
  if (!file) return std::nullopt;
  const auto settings = file->read();
  const auto& value = settings.values["steamRoot"];
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

Expected<steam::SteamRoot, CommandError> configured_steam_root() {
  if (!env_var_nonblank("STEAM_ROOT")) {
    if (auto demo = demo_root()) return steam::SteamRoot{*demo, steam::RootSource::Demo};
  }
  return steam::discover_steam_root(chosen_steam_root());
}

Expected<steam::SteamRoot, CommandError> open_demo_machine() {
  const auto executable = current_executable_path();
  const auto demo_dir = executable ? demo::find_demo_dir(*executable) : std::nullopt;
  if (!demo_dir) return make_unexpected(CommandError{"demo_missing", "这个安装没有附带演示库。"});
  {
    auto& choice = demo_choice();
    const std::lock_guard lock(choice.mutex);
    choice.root = steam::normalize_root_path(path_to_utf8(*demo_dir / "steam"));
  }
  return configured_steam_root();
}

Expected<void, CommandError> check_chosen_steam_root(const std::string& path) {
  if (!path.empty() && steam::score_root(steam::normalize_root_path(path)).score > 0) return {};
  return make_unexpected(CommandError{
      "invalid_steam_root",
      "这个文件夹不像 Steam 的文件夹：里面没有 config、userdata 或 libraryfolders.vdf。请选择 Steam 的安装文件夹。"});
}

}  // namespace zf
