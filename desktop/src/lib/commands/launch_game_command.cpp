#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/platforms/collect.hpp"
#include "core/platforms/launcher_storage.hpp"
#include "core/platforms/xbox_catalog.hpp"
#include "core/steam/library.hpp"
#include "core/steam/library_folders.hpp"
#include "core/steam/root.hpp"
#include "core/steam/screenshots.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"
#include "desktop/src/lib/args.hpp"
#include "desktop/src/lib/assets.hpp"
#include "desktop/src/lib/commands.hpp"
#include "desktop/src/lib/launch_address.hpp"
#include "desktop/src/lib/launch_game.hpp"
#include "desktop/src/lib/steam_account_setting.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCommand = "launch_game";

CommandError invalid_launch(std::string detail) { return CommandError{"invalid_launch", std::move(detail)}; }

// One address and who receives it.
struct Handoff {
  std::string address;
  std::string_view handler;  // the answer's "handler"
  std::string_view scheme;   // checked for a registered program; empty: none
  std::string_view missing;  // the detail when that program is missing
};

Expected<Json, CommandError> hand_over(const Handoff& handoff, const LaunchSystem& system) {
  if (!handoff.scheme.empty()) {
    const SchemeHandler state =
        system.scheme_handler ? system.scheme_handler(handoff.scheme) : scheme_handler_state(handoff.scheme);
    if (state == SchemeHandler::Missing) {
      return make_unexpected(CommandError{"launcher_missing", std::string(handoff.missing)});
    }
  }
  if (!system.open) return make_unexpected(CommandError{"open_failed", "打开失败：没有可用的打开方式"});
  if (auto opened = system.open(handoff.address); !opened) {
    return make_unexpected(CommandError{"open_failed", fmt::format("打开失败：{}", opened.error())});
  }
  Json answer = Json::object();
  answer["handler"] = handoff.handler;
  return answer;
}

// The installed library game of `appid`, or the error play and folder give.
Expected<steam::SteamGame, CommandError> installed_steam_game(std::uint32_t appid) {
  auto root = configured_steam_root();
  if (!root) return make_unexpected(root.error());
  steam::LibraryScan scan = steam::scan_library(*root, chosen_steam_account());
  const auto found = std::find_if(scan.games.begin(), scan.games.end(),
                                  [appid](const steam::SteamGame& game) { return game.appid == appid; });
  if (found == scan.games.end() || found->installed != true) {
    return make_unexpected(invalid_launch(fmt::format("这款游戏没有安装在本机（appid {}）", appid)));
  }
  return std::move(*found);
}

// The install folder of a library game: "common/<installdir>" beside its
// manifest. The manifest's folder name must be one plain name, so that no
// file can point the opener elsewhere.
Expected<fs::path, CommandError> steam_install_folder(const steam::SteamGame& game) {
  const CommandError no_folder = invalid_launch("读不到这款游戏的安装目录");
  if (!game.steamapps_folder || !game.install_dir) return make_unexpected(no_folder);
  const fs::path name = path_from_utf8(*game.install_dir);
  if (name.empty() || name.has_root_path() || name.has_parent_path() || name == "." || name == "..") {
    return make_unexpected(no_folder);
  }
  std::error_code error;
  const fs::path folder = fs::absolute(*game.steamapps_folder / "common" / name, error);
  if (error || !is_directory_at(folder)) {
    return make_unexpected(invalid_launch(fmt::format("安装目录不存在：{}", folder.string())));
  }
  // The folder as the file manager will find it, resolved: it must still be
  // a folder inside the library's own "common" (a link there may not lead
  // out of it, e.g. to /etc). A "common" that is itself a link, to another
  // disk, is followed.
  const fs::path library = fs::canonical(*game.steamapps_folder / "common", error);
  const fs::path real = error ? fs::path() : fs::canonical(folder, error);
  if (error || real.parent_path() != library || !is_directory_at(real)) {
    return make_unexpected(invalid_launch(fmt::format("安装目录不在游戏库里：{}", folder.string())));
  }
  return real;
}

// The shown account's screenshot folder of `appid`. A shortcut's pictures
// may be kept under its 64-bit id or under its app id: the first folder found
// is opened.
Expected<Json, CommandError> open_screenshot_folder(std::uint32_t appid, const LaunchSystem& system) {
  auto root = configured_steam_root();
  if (!root) return make_unexpected(root.error());
  const fs::path steam_root = path_from_utf8(root->path);
  const auto account = shown_steam_account(steam_root);
  if (!account) return make_unexpected(invalid_launch("找不到 Steam 账户，没有截图文件夹可以打开"));
  bool leads_outside = false;
  for (const std::uint64_t game_id : steam::screenshot_game_ids(appid)) {
    auto folder = steam::game_screenshot_folder(steam_root, *account, game_id);
    if (folder) return hand_over({file_uri(*folder), "files", "", ""}, system);
    leads_outside = leads_outside || folder.error() == steam::ScreenshotFolderError::LeadsOutside;
  }
  if (leads_outside) return make_unexpected(invalid_launch("截图文件夹不在这个账户的截图目录里"));
  return make_unexpected(invalid_launch("这款游戏还没有截图文件夹"));
}

// Whether `real` (resolved) is the folder `listed` resolves to.
bool same_folder(const fs::path& listed, const fs::path& real) {
  std::error_code error;
  const fs::path resolved = fs::canonical(listed, error);
  return !error && resolved == real && is_directory_at(resolved);
}

// The folder the page names, opened only when it resolves to the same folder
// as one `storage` lists, derived here again: one of the Steam library's own
// folder list, else one of the local launchers' install folders. The path
// handed over is the folder's, resolved. Without Steam only the launchers'
// folders can match.
Expected<Json, CommandError> open_library_folder(const LibraryFolderTarget& target, const LaunchSystem& system) {
  const CommandError not_listed = invalid_launch(fmt::format("不是存储空间列出的文件夹：{}", target.path));
  const fs::path given = path_from_utf8(target.path);
  // A NUL would cut the path short where the system resolves it.
  if (target.path.find('\0') != std::string::npos || !given.is_absolute()) return make_unexpected(not_listed);
  std::error_code error;
  const fs::path real = fs::canonical(given, error);
  if (error) return make_unexpected(invalid_launch(fmt::format("找不到这个文件夹：{}", target.path)));
  const auto open = [&system, &real] { return hand_over({file_uri(real), "files", "", ""}, system); };
  if (auto root = configured_steam_root()) {
    for (const steam::LibraryFolder& folder : steam::read_library_folders(path_from_utf8(root->path)).folders) {
      if (same_folder(path_from_utf8(folder.path), real)) return open();
    }
  }
  for (const platforms::LauncherFolder& folder :
       platforms::group_launcher_folders(platforms::read_local_launcher_games())) {
    if (same_folder(folder.path, real)) return open();
  }
  return make_unexpected(not_listed);
}

Expected<Json, CommandError> launch_steam(std::uint32_t appid, std::string_view action, const LaunchSystem& system) {
  if (appid == 0) return make_unexpected(invalid_launch("appid 无效"));
  // A game need not be installed to have pictures.
  if (action == "screenshots") return open_screenshot_folder(appid, system);
  if (action == "install") {
    return hand_over({steam_install_address(appid), "steam", "steam", "未安装 Steam 客户端"}, system);
  }
  if (action == "store") return hand_over({steam_store_address(appid), "browser", "", ""}, system);
  auto game = installed_steam_game(appid);
  if (!game) return make_unexpected(game.error());
  // A non-Steam shortcut starts through Steam by the 64-bit id Steam gives it.
  const bool shortcut = game->app_type == "shortcut";
  if (action == "play") {
    const std::string address = shortcut ? steam_shortcut_play_address(appid) : steam_play_address(appid);
    return hand_over({address, "steam", "steam", "未安装 Steam 客户端"}, system);
  }
  if (shortcut) return make_unexpected(invalid_launch("非 Steam 游戏没有 Steam 的安装目录"));
  auto folder = steam_install_folder(*game);
  if (!folder) return make_unexpected(folder.error());
  return hand_over({file_uri(*folder), "files", "", ""}, system);
}

// The record of `media_key` among the local launcher and catalogue sources;
// the network sources and imported files are not asked.
std::optional<platforms::PlatformGame> local_platform_record(std::string_view media_key) {
  std::vector<platforms::PlatformGame> games = platforms::read_local_launcher_games();
  if (media_key.starts_with("xbox|")) {
    if (const auto assets = find_assets_dir()) {
      auto xbox = platforms::read_xbox_catalog(*assets).games;
      games.insert(games.end(), std::make_move_iterator(xbox.begin()), std::make_move_iterator(xbox.end()));
    }
  }
  // Two launchers may list one store's game (Lutris and Heroic both know GOG
  // games): the first that installed it here wins, else the first listing.
  platforms::PlatformGame* first = nullptr;
  for (auto& game : games) {
    if (game.media_key != media_key) continue;
    if (game.install) return std::move(game);
    if (first == nullptr) first = &game;
  }
  if (first != nullptr) return std::move(*first);
  return std::nullopt;
}

// Who takes over a launcher's address, as the answer names it, and the
// launcher's name for the note when it is missing.
std::string_view handler_of(platforms::Launcher launcher) {
  return launcher == platforms::Launcher::Legendary ? "heroic" : platforms::launcher_key(launcher);
}

std::string_view missing_launcher_text(platforms::Launcher launcher) {
  using platforms::Launcher;
  switch (launcher) {
    case Launcher::EpicLauncher:
      return "未安装 Epic 启动器";
    case Launcher::Legendary:
    case Launcher::Heroic:
      return "未安装 Heroic 启动器";
    case Launcher::GogGalaxy:
      return "未安装 GOG GALAXY";
    case Launcher::Xbox:
      return "未安装 Xbox 应用";
    case Launcher::Battlenet:
      return "未安装 Battle.net";
    case Launcher::Amazon:
      return "未安装 Amazon Games";
    case Launcher::Itch:
      return "未安装 itch";
    case Launcher::Lutris:
      return "未安装 Lutris";
    case Launcher::Ea:
      return "未安装 EA app";
    case Launcher::Ubisoft:
      return "未安装 Ubisoft Connect";
  }
  return "未安装对应的启动器";
}

Expected<Json, CommandError> launch_record(const std::string& media_key, std::string_view action,
                                           const LaunchSystem& system) {
  if (action == "screenshots") return make_unexpected(invalid_launch("只有 Steam 游戏有截图文件夹"));
  const auto record = local_platform_record(media_key);
  if (!record) return make_unexpected(invalid_launch(fmt::format("本机没有这个条目：{}", media_key)));
  if (action == "play") {
    if (!record->install) return make_unexpected(invalid_launch("这款游戏没有由本机的启动器安装"));
    const platforms::Launcher launcher = record->install->launcher;
    return hand_over({launcher_play_address(*record->install), handler_of(launcher), launcher_scheme(launcher),
                      missing_launcher_text(launcher)},
                     system);
  }
  if (action == "store") {
    if (record->source == "xbox") return hand_over({xbox_store_address(record->source_id), "browser", "", ""}, system);
    if (record->source != "epic") return make_unexpected(invalid_launch("这个条目没有可以打开的商店页"));
    if (record->title.empty()) return make_unexpected(invalid_launch("这个条目没有标题，找不到商店页"));
    return hand_over({epic_store_address(record->title), "browser", "", ""}, system);
  }
  if (action == "install") return make_unexpected(invalid_launch("这个条目不能从这里安装"));
  // The folder a launcher recorded is only shown in the file manager, and
  // only when it is an absolute path to a folder that exists.
  if (record->install_dir && record->install_dir->is_absolute() && is_directory_at(*record->install_dir)) {
    return hand_over({file_uri(*record->install_dir), "files", "", ""}, system);
  }
  return make_unexpected(invalid_launch("这个条目不能打开安装目录"));
}

}  // namespace

LaunchDecoding decode_launch_request(const Json& args) {
  LaunchRequest request;
  const auto has = [&args](const char* key) { return args.is_object() && args.contains(key); };
  if (int{has("appid")} + int{has("mediaKey")} + int{has("libraryFolder")} > 1) {
    return invalid_launch("appid、mediaKey 与 libraryFolder 只能给一个");
  }
  if (has("mediaKey")) {
    auto key = decode_text(args, kCommand, "mediaKey");
    if (!key) return key.error();
    request.target = std::move(*key);
  } else if (has("libraryFolder")) {
    auto folder = decode_text(args, kCommand, "libraryFolder");
    if (!folder) return folder.error();
    request.target = LibraryFolderTarget{std::move(*folder)};
  } else {
    auto appid = decode_u32(args, kCommand, "appid");
    if (!appid) return appid.error();
    request.target = *appid;
  }
  auto action = decode_text(args, kCommand, "action");
  if (!action) return action.error();
  request.action = std::move(*action);
  return request;
}

Expected<Json, CommandError> launch_game(const LaunchRequest& request, const LaunchSystem& system) {
  const std::string_view action = request.action;
  if (action != "play" && action != "install" && action != "store" && action != "folder" && action != "screenshots") {
    return make_unexpected(invalid_launch(fmt::format("未知操作：{}", action)));
  }
  if (const auto* appid = std::get_if<std::uint32_t>(&request.target)) return launch_steam(*appid, action, system);
  if (const auto* folder = std::get_if<LibraryFolderTarget>(&request.target)) {
    if (action != "folder") {
      return make_unexpected(invalid_launch(fmt::format("库文件夹只能用 folder 打开，不能用 {}", action)));
    }
    return open_library_folder(*folder, system);
  }
  return launch_record(std::get<std::string>(request.target), action, system);
}

Expected<LaunchGameArgs, std::string> decode_launch_game_args(const Json& args, std::string_view) {
  LaunchDecoding decoded = decode_launch_request(args);
  if (auto* text = std::get_if<std::string>(&decoded)) return make_unexpected(std::move(*text));
  if (auto* error = std::get_if<CommandError>(&decoded)) return LaunchGameArgs{make_unexpected(std::move(*error))};
  return LaunchGameArgs{std::get<LaunchRequest>(std::move(decoded))};
}

CommandOutcome run_launch_game(const LaunchGameArgs& args, const DispatchEnvironment& env) {
  if (!args.request) return make_unexpected(args.request.error());
  auto answer = launch_game(*args.request, LaunchSystem{env.open_url, env.scheme_handler});
  if (!answer) return make_unexpected(answer.error());
  return success_of(*answer);
}

}  // namespace zf
