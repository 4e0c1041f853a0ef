// launch_game through the dispatcher on a fixture machine: a Steam library,
// an Epic launcher manifest, a Legendary folder with one installed game and
// one that is only owned, and an Xbox catalogue. The opener and the scheme
// question are stand-ins that write down what they were asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/nettest/scoped_env.hpp"
#include "core/testing/symlink.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/testing/vdf_text.hpp"
#include "core/util/path_text.hpp"
#include "desktop/src/lib/commands/command_machine_test.hpp"
#include "desktop/src/lib/dispatcher.hpp"
#include "desktop/src/lib/launch_address.hpp"

namespace zf {
namespace {

namespace fs = std::filesystem;
using nettest::ScopedEnv;

constexpr const char* kFortniteKey = "epic|fn:4fe75bbc5a674f4f9b356b5c90567da5";
constexpr const char* kSugarKey = "epic|9773aa1aa54f4f7b80e44bef04986cea:530145df28a24424923f5828cc9031a1";
constexpr const char* kBarbetKey = "epic|3c06b15a8a2845c0b725d4f952fe00aa:92cd8e3c23a6400986db14bef51caa51";

const fs::path kLaunchers = fs::path(ZF_SOURCE_DIR) / "core/platforms/testdata/launchers";

class LaunchGame : public CommandMachineTest {
 protected:
  LaunchGame() : assets_("ZF_ASSETS_DIR", (dir_.path() / "assets").string()) {}

  void SetUp() override {
    const fs::path steam = dir_.path() / "Steam";
    write("Steam/config/loginusers.vdf", "\"users\" {}\n");
    write("Steam/steamapps/appmanifest_570.acf", "\"AppState\" { \"appid\" \"570\" \"name\" \"Dota 2\" \"installdir\" \"dota\" }\n");
    fs::create_directories(steam / "steamapps/common/dota");
    // A manifest whose folder name climbs out of the library.
    write("Steam/steamapps/appmanifest_620.acf", "\"AppState\" { \"appid\" \"620\" \"installdir\" \"../../x\" }\n");
    // A manifest whose folder is gone.
    write("Steam/steamapps/appmanifest_730.acf", "\"AppState\" { \"appid\" \"730\" \"installdir\" \"cs\" }\n");
    write("ProgramData/Epic/EpicGamesLauncher/Data/Manifests/A1.item",
          R"({"AppName":"Fortnite","CatalogNamespace":"fn","CatalogItemId":"4fe75bbc5a674f4f9b356b5c90567da5","DisplayName":"Fortnite"})");
    copy(kLaunchers / "legendary_sugar.json", "legendary/metadata/Sugar.json");
    copy(kLaunchers / "heroic_barbet.json", "legendary/metadata/Barbet.json");
    write("legendary/installed.json", R"({"Sugar":{"app_name":"Sugar","is_dlc":false}})");
    write("assets/xbox-index.json", R"({"items":[{"id":"9NBLGGH4R315","t":"Halo"}]})");
    fs::create_directories(dir_.path() / "home");
    fs::create_directories(dir_.path() / "config");
  }

  void copy(const fs::path& from, const fs::path& relative) {
    fs::create_directories((dir_.path() / relative).parent_path());
    fs::copy_file(from, dir_.path() / relative);
  }

  struct Result {
    std::optional<CommandReply> reply;
    std::vector<std::string> opened;
    std::vector<std::string> schemes_asked;
  };

  // Dispatches launch_game; the schemes in `missing` have no program, and
  // the opener fails with `open_error` when one is given.
  Result launch(const std::string& args_json, const std::set<std::string>& missing = {},
                const std::optional<std::string>& open_error = std::nullopt) {
    Result result;
    DispatchEnvironment env;
    env.open_url = [&](const std::string& address) -> Expected<void, std::string> {
      result.opened.push_back(address);
      if (open_error) return make_unexpected(*open_error);
      return {};
    };
    env.scheme_handler = [&](std::string_view scheme) {
      result.schemes_asked.emplace_back(scheme);
      return missing.contains(std::string(scheme)) ? SchemeHandler::Missing : SchemeHandler::Registered;
    };
    const bool handled =
        dispatch_command("launch_game", Json::parse(args_json), [&](CommandReply reply) { result.reply = std::move(reply); }, env);
    EXPECT_TRUE(handled);
    return result;
  }

  ScopedEnv assets_;
};

std::string envelope(const char* code, const std::string& detail) {
  return to_json_text(Json{{"code", code}, {"detail", detail}});
}

TEST_F(LaunchGame, AcceptedRequestsHandTheirAddressToTheOpener) {
  struct Case {
    const char* args;
    const char* address;
    const char* handler;
  };
  const Case cases[] = {
      {R"({"appid":570,"action":"play"})", "steam://rungameid/570", "steam"},
      {R"({"appid":570,"action":"install"})", "steam://install/570", "steam"},
      {R"({"appid":440,"action":"install"})", "steam://install/440", "steam"},
      {R"({"appid":4294967295,"action":"install"})", "steam://install/4294967295", "steam"},
      {R"({"appid":440,"action":"store"})", "https://store.steampowered.com/app/440/", "browser"},
      {R"({"mediaKey":"epic|fn:4fe75bbc5a674f4f9b356b5c90567da5","action":"play"})",
       "com.epicgames.launcher://apps/fn:4fe75bbc5a674f4f9b356b5c90567da5:Fortnite?action=launch&silent=true", "epic"},
      {R"({"mediaKey":"epic|fn:4fe75bbc5a674f4f9b356b5c90567da5","action":"store"})",
       "https://store.epicgames.com/browse?q=Fortnite", "browser"},
      {R"({"mediaKey":"epic|9773aa1aa54f4f7b80e44bef04986cea:530145df28a24424923f5828cc9031a1","action":"play"})",
       "heroic://launch?appName=Sugar&runner=legendary", "heroic"},
      {R"({"mediaKey":"epic|9773aa1aa54f4f7b80e44bef04986cea:530145df28a24424923f5828cc9031a1","action":"store"})",
       "https://store.epicgames.com/browse?q=Rocket%20League%C2%AE", "browser"},
      {R"({"mediaKey":"epic|3c06b15a8a2845c0b725d4f952fe00aa:92cd8e3c23a6400986db14bef51caa51","action":"store"})",
       "https://store.epicgames.com/browse?q=HITMAN", "browser"},
      {R"({"mediaKey":"xbox|9NBLGGH4R315","action":"store"})", "https://www.xbox.com/games/store/_/9NBLGGH4R315",
       "browser"},
  };
  for (const auto& c : cases) {
    const Result result = launch(c.args);
    ASSERT_TRUE(result.reply) << c.args;
    EXPECT_EQ(result.reply->kind, ReplyKind::Success) << c.args << " " << result.reply->text;
    EXPECT_EQ(result.reply->text, to_json_text(Json{{"handler", c.handler}})) << c.args;
    EXPECT_EQ(result.opened, std::vector<std::string>{c.address}) << c.args;
  }
}

TEST_F(LaunchGame, FolderOpensTheInstallFolderOfTheLibraryGame) {
  const Result result = launch(R"({"appid":570,"action":"folder"})");
  ASSERT_TRUE(result.reply);
  EXPECT_EQ(result.reply->text, R"({"handler":"files"})");
  EXPECT_EQ(result.opened, std::vector<std::string>{file_uri(fs::canonical(dir_.path() / "Steam/steamapps/common/dota"))});
  EXPECT_TRUE(result.schemes_asked.empty());
}

TEST_F(LaunchGame, FolderDoesNotFollowALinkOutOfTheLibrary) {
  const fs::path game = dir_.path() / "Steam/steamapps/common/dota";
  fs::remove_all(game);
  fs::create_directories(dir_.path() / "elsewhere");
  if (!zf::testing::make_symlink(dir_.path() / "elsewhere", game)) GTEST_SKIP() << zf::testing::kNoSymlinks;
  const Result result = launch(R"({"appid":570,"action":"folder"})");
  ASSERT_TRUE(result.reply);
  EXPECT_EQ(result.reply->kind, ReplyKind::Failure);
  EXPECT_EQ(result.reply->text, envelope("invalid_launch", "安装目录不在游戏库里：" + fs::absolute(game).string()));
  EXPECT_TRUE(result.opened.empty());
}

TEST_F(LaunchGame, RefusedRequestsOpenNothing) {
  struct Case {
    const char* args;
    ReplyKind kind;
    std::string text;  // the envelope or rejection text; empty: only the code is checked
    const char* code;
  };
  const std::string installed_nowhere = "这款游戏没有安装在本机（appid 440）";
  const Case cases[] = {
      {R"({"appid":0,"action":"install"})", ReplyKind::Failure, envelope("invalid_launch", "appid 无效"), ""},
      {R"({"appid":0,"action":"play"})", ReplyKind::Failure, envelope("invalid_launch", "appid 无效"), ""},
      {R"({"appid":440,"action":"play"})", ReplyKind::Failure, envelope("invalid_launch", installed_nowhere), ""},
      {R"({"appid":440,"action":"folder"})", ReplyKind::Failure, envelope("invalid_launch", installed_nowhere), ""},
      {R"({"appid":620,"action":"folder"})", ReplyKind::Failure, envelope("invalid_launch", "读不到这款游戏的安装目录"), ""},
      {R"({"appid":730,"action":"folder"})", ReplyKind::Failure, "", "invalid_launch"},
      {R"({"appid":570,"action":"uninstall"})", ReplyKind::Failure, envelope("invalid_launch", "未知操作：uninstall"), ""},
      {R"({"appid":570,"action":"PLAY"})", ReplyKind::Failure, envelope("invalid_launch", "未知操作：PLAY"), ""},
      {R"({"appid":570,"mediaKey":"xbox|9NBLGGH4R315","action":"store"})", ReplyKind::Failure,
       envelope("invalid_launch", "appid、mediaKey 与 libraryFolder 只能给一个"), ""},
      {R"({"mediaKey":"epic|nope","action":"play"})", ReplyKind::Failure,
       envelope("invalid_launch", "本机没有这个条目：epic|nope"), ""},
      {R"({"mediaKey":"gog|1207658924","action":"store"})", ReplyKind::Failure,
       envelope("invalid_launch", "本机没有这个条目：gog|1207658924"), ""},
      {R"({"mediaKey":"epic|3c06b15a8a2845c0b725d4f952fe00aa:92cd8e3c23a6400986db14bef51caa51","action":"play"})",
       ReplyKind::Failure, envelope("invalid_launch", "这款游戏没有由本机的启动器安装"), ""},
      {R"({"mediaKey":"xbox|9NBLGGH4R315","action":"play"})", ReplyKind::Failure,
       envelope("invalid_launch", "这款游戏没有由本机的启动器安装"), ""},
      {R"({"mediaKey":"epic|fn:4fe75bbc5a674f4f9b356b5c90567da5","action":"install"})", ReplyKind::Failure,
       envelope("invalid_launch", "这个条目不能从这里安装"), ""},
      {R"({"mediaKey":"epic|fn:4fe75bbc5a674f4f9b356b5c90567da5","action":"folder"})", ReplyKind::Failure,
       envelope("invalid_launch", "这个条目不能打开安装目录"), ""},
      {R"({"appid":-1,"action":"play"})", ReplyKind::Rejection,
       "invalid args `appid` for command `launch_game`: invalid value: integer `-1`, expected u32", ""},
      {R"({"appid":4294967296,"action":"install"})", ReplyKind::Rejection,
       "invalid args `appid` for command `launch_game`: invalid value: integer `4294967296`, expected u32", ""},
      {R"({"appid":1.5,"action":"play"})", ReplyKind::Rejection,
       "invalid args `appid` for command `launch_game`: invalid type: floating point `1.5`, expected u32", ""},
      {R"({"appid":"570","action":"play"})", ReplyKind::Rejection,
       "invalid args `appid` for command `launch_game`: invalid type: string \"570\", expected u32", ""},
      {R"({"action":"play"})", ReplyKind::Rejection,
       "invalid args `appid` for command `launch_game`: command launch_game missing required key appid", ""},
      {R"({"appid":570})", ReplyKind::Rejection,
       "invalid args `action` for command `launch_game`: command launch_game missing required key action", ""},
      {R"({"appid":570,"action":1})", ReplyKind::Rejection,
       "invalid args `action` for command `launch_game`: invalid type: integer `1`, expected a string", ""},
      {R"({"mediaKey":null,"action":"store"})", ReplyKind::Rejection,
       "invalid args `mediaKey` for command `launch_game`: invalid type: null, expected a string", ""},
      {R"({"mediaKey":["epic|x"],"action":"store"})", ReplyKind::Rejection,
       "invalid args `mediaKey` for command `launch_game`: invalid type: sequence, expected a string", ""},
  };
  for (const auto& c : cases) {
    const Result result = launch(c.args);
    ASSERT_TRUE(result.reply) << c.args;
    EXPECT_EQ(result.reply->kind, c.kind) << c.args << " " << result.reply->text;
    if (!c.text.empty()) {
      EXPECT_EQ(result.reply->text, c.text) << c.args;
    } else {
      EXPECT_EQ(Json::parse(result.reply->text)["code"], c.code) << c.args;
    }
    EXPECT_TRUE(result.opened.empty()) << c.args;
  }
}

TEST_F(LaunchGame, AMissingLauncherIsNamedAndNothingOpens) {
  struct Case {
    std::string args;
    const char* scheme;
    const char* detail;
  };
  const Case cases[] = {
      {R"({"appid":570,"action":"play"})", "steam", "未安装 Steam 客户端"},
      {R"({"appid":440,"action":"install"})", "steam", "未安装 Steam 客户端"},
      {std::string(R"({"action":"play","mediaKey":")") + kFortniteKey + "\"}", "com.epicgames.launcher",
       "未安装 Epic 启动器"},
      {std::string(R"({"action":"play","mediaKey":")") + kSugarKey + "\"}", "heroic", "未安装 Heroic 启动器"},
  };
  for (const auto& c : cases) {
    const Result result = launch(c.args, {c.scheme});
    ASSERT_TRUE(result.reply) << c.args;
    EXPECT_EQ(result.reply->text, envelope("launcher_missing", c.detail)) << c.args;
    EXPECT_EQ(result.schemes_asked, std::vector<std::string>{c.scheme}) << c.args;
    EXPECT_TRUE(result.opened.empty()) << c.args;
  }
  // A store page needs only a browser.
  const Result store = launch(R"({"appid":570,"action":"store"})", {"steam", "https"});
  EXPECT_EQ(store.reply->kind, ReplyKind::Success);
  EXPECT_TRUE(store.schemes_asked.empty());
}

TEST_F(LaunchGame, AnOpenerThatFailsIsNeverReportedAsStarted) {
  const Result result = launch(R"({"appid":570,"action":"play"})", {}, "no handler for this link");
  ASSERT_TRUE(result.reply);
  EXPECT_EQ(result.reply->kind, ReplyKind::Failure);
  EXPECT_EQ(result.reply->text, envelope("open_failed", "打开失败：no handler for this link"));
  const Result barbet = launch(std::string(R"({"action":"store","mediaKey":")") + kBarbetKey + "\"}", {}, "x");
  EXPECT_EQ(barbet.reply->text, envelope("open_failed", "打开失败：x"));
}

// The screenshot folders of two accounts: 1 logged in last, 2 only listed.
class LaunchFolders : public LaunchGame {
 protected:
  void SetUp() override {
    LaunchGame::SetUp();
    write("Steam/config/loginusers.vdf",
          "\"users\" { \"76561197960265729\" { \"MostRecent\" \"1\" \"Timestamp\" \"2\" } "
          "\"76561197960265730\" { \"Timestamp\" \"1\" } }\n");
    fs::create_directories(remote(1) / "570/screenshots");
    fs::create_directories(remote(2) / "440/screenshots");
    fs::create_directories(remote(1) / std::to_string(kShortcutGameId) / "screenshots");
    write("Steam/userdata/1/760/remote/730/screenshots", "a file, not a folder");
    fs::create_directories(dir_.path() / "elsewhere");
    fs::create_directories(dir_.path() / "library2/steamapps");
    fs::create_directories(dir_.path() / "not-a-library");
    write("Steam/config/libraryfolders.vdf",
          "\"libraryfolders\" { \"0\" { \"path\" \"" + zf::testing::vdf_path_text(dir_.path() / "Steam") +
              "\" } \"1\" { \"path\" \"" + zf::testing::vdf_path_text(dir_.path() / "library2") +
              "\" } \"2\" { \"path\" \"" + zf::testing::vdf_path_text(dir_.path() / "unplugged") + "\" } }\n");
  }

  fs::path remote(int account) const {
    return dir_.path() / "Steam/userdata" / std::to_string(account) / "760/remote";
  }

  // Chooses the account as the page's settings do; null keeps the login one.
  void choose_account(const Json& steam_id) {
    std::optional<CommandReply> reply;
    dispatch_command("update_settings", Json{{"steamAccount", steam_id}}, [&](CommandReply r) { reply = std::move(r); },
                     DispatchEnvironment{});
    ASSERT_TRUE(reply && reply->kind == ReplyKind::Success) << (reply ? reply->text : "no reply");
  }

  // Launches `args` and checks that the opener got `opened` (resolved) as
  // the one folder, or, when none, that it got nothing and the refusal is
  // `detail`.
  void expect_opens(const std::string& args, const std::optional<fs::path>& opened, const std::string& detail) {
    const Result result = launch(args);
    ASSERT_TRUE(result.reply) << args;
    if (opened) {
      EXPECT_EQ(result.reply->text, R"({"handler":"files"})") << args;
      EXPECT_EQ(result.opened, std::vector<std::string>{file_uri(fs::canonical(*opened))}) << args;
    } else {
      EXPECT_EQ(result.reply->text, envelope("invalid_launch", detail)) << args;
      EXPECT_TRUE(result.opened.empty()) << args;
    }
    EXPECT_TRUE(result.schemes_asked.empty()) << args;
  }

  static std::string library_folder(const fs::path& path, const char* action = "folder") {
    return to_json_text(Json{{"libraryFolder", path.string()}, {"action", action}});
  }

  // The shortcut with app id 0xf768ba3b, whose pictures sit under its 64-bit id.
  static constexpr std::uint64_t kShortcutGameId = (std::uint64_t{0xf768ba3bu} << 32) | 0x02000000u;
};

TEST_F(LaunchFolders, ScreenshotsOpenTheShownAccountsFolderOfTheGame) {
  fs::create_directories(remote(1) / "620");
  const bool links = zf::testing::make_symlink(dir_.path() / "elsewhere", remote(1) / "620/screenshots");
  struct Case {
    const char* account;  // the settings' steamAccount; null: the login account
    std::string args;
    std::optional<fs::path> opened;  // none: refused with `detail`
    const char* detail;
    bool needs_links;
  };
  const std::string missing = "这款游戏还没有截图文件夹";
  const Case cases[] = {
      {nullptr, R"({"appid":570,"action":"screenshots"})", remote(1) / "570/screenshots", "", false},
      {nullptr, R"({"appid":440,"action":"screenshots"})", std::nullopt, missing.c_str(), false},
      {nullptr, R"({"appid":730,"action":"screenshots"})", std::nullopt, missing.c_str(), false},
      {nullptr, R"({"appid":4150835771,"action":"screenshots"})",
       remote(1) / std::to_string(kShortcutGameId) / "screenshots", "", false},
      {"76561197960265730", R"({"appid":440,"action":"screenshots"})", remote(2) / "440/screenshots", "", false},
      {"76561197960265730", R"({"appid":570,"action":"screenshots"})", std::nullopt, missing.c_str(), false},
      {"76561197960265731", R"({"appid":570,"action":"screenshots"})", std::nullopt, missing.c_str(), false},
      {nullptr, R"({"appid":620,"action":"screenshots"})", std::nullopt, "截图文件夹不在这个账户的截图目录里", true},
      {nullptr, R"({"appid":0,"action":"screenshots"})", std::nullopt, "appid 无效", false},
      {nullptr, std::string(R"({"action":"screenshots","mediaKey":")") + kFortniteKey + "\"}", std::nullopt,
       "只有 Steam 游戏有截图文件夹", false},
  };
  for (const auto& c : cases) {
    if (c.needs_links && !links) continue;
    SCOPED_TRACE(c.account ? c.account : "the login account");
    choose_account(c.account ? Json(c.account) : Json(nullptr));
    expect_opens(c.args, c.opened, c.detail);
  }
  if (!links) GTEST_SKIP() << zf::testing::kNoSymlinks;
}

TEST_F(LaunchFolders, ScreenshotsNeedAnAccount) {
  write("Steam/config/loginusers.vdf", "\"users\" {}\n");
  const Result result = launch(R"({"appid":570,"action":"screenshots"})");
  ASSERT_TRUE(result.reply);
  EXPECT_EQ(result.reply->text, envelope("invalid_launch", "找不到 Steam 账户，没有截图文件夹可以打开"));
  EXPECT_TRUE(result.opened.empty());
}

TEST_F(LaunchFolders, OnlyTheLibrarysOwnFoldersOpen) {
  const fs::path library = dir_.path() / "library2";
  const bool links = zf::testing::make_symlink(library, dir_.path() / "link-to-library") &&
                     zf::testing::make_symlink(dir_.path() / "not-a-library", dir_.path() / "link-elsewhere");
  struct Case {
    std::string args;
    std::optional<fs::path> opened;  // none: refused with `detail`
    std::string detail;
    bool needs_links;
  };
  const auto not_listed = [](const fs::path& path) { return "不是存储空间列出的文件夹：" + path.string(); };
  const fs::path climbs = dir_.path() / "not-a-library/../library2";
  const fs::path gone = dir_.path() / "unplugged";
  const Case cases[] = {
      {library_folder(library), library, "", false},
      {library_folder(dir_.path() / "Steam"), dir_.path() / "Steam", "", false},
      {library_folder(library / "steamapps/.."), library, "", false},
      {library_folder(climbs), library, "", false},
      {library_folder(dir_.path() / "link-to-library"), library, "", true},
      {library_folder(dir_.path() / "not-a-library"), std::nullopt, not_listed(dir_.path() / "not-a-library"), false},
      {library_folder(dir_.path() / "link-elsewhere"), std::nullopt, not_listed(dir_.path() / "link-elsewhere"), true},
      {library_folder(library / "steamapps"), std::nullopt, not_listed(library / "steamapps"), false},
      {library_folder(library / ".."), std::nullopt, not_listed(library / ".."), false},
      {library_folder(dir_.path() / "Steam/steamapps/common/dota"), std::nullopt,
       not_listed(dir_.path() / "Steam/steamapps/common/dota"), false},
      {library_folder("library2"), std::nullopt, not_listed("library2"), false},
      {library_folder(""), std::nullopt, not_listed(""), false},
      {library_folder(library.string() + std::string(1, '\0') + "x"), std::nullopt,
       not_listed(library.string() + std::string(1, '\0') + "x"), false},
      {library_folder(gone), std::nullopt, "找不到这个文件夹：" + gone.string(), false},
      {library_folder(library, "play"), std::nullopt, "库文件夹只能用 folder 打开，不能用 play", false},
      {library_folder(library, "screenshots"), std::nullopt, "库文件夹只能用 folder 打开，不能用 screenshots", false},
      {to_json_text(Json{{"libraryFolder", library.string()}, {"appid", 570}, {"action", "folder"}}), std::nullopt,
       "appid、mediaKey 与 libraryFolder 只能给一个", false},
  };
  for (const auto& c : cases) {
    if (c.needs_links && !links) continue;
    expect_opens(c.args, c.opened, c.detail);
  }
  const Result wrong_type = launch(R"({"libraryFolder":5,"action":"folder"})");
  EXPECT_EQ(wrong_type.reply->kind, ReplyKind::Rejection);
  EXPECT_EQ(wrong_type.reply->text,
            "invalid args `libraryFolder` for command `launch_game`: invalid type: integer `5`, expected a string");
  if (!links) GTEST_SKIP() << zf::testing::kNoSymlinks;
}

// A launcher's install folder as `storage` lists it: the folder holding
// Heroic's game folders opens, with Steam or without; the game's own folder
// and the one above are not listed.
TEST_F(LaunchFolders, ALaunchersFolderThatStorageListsOpens) {
  const fs::path heroic = dir_.path() / "Games/Heroic";
  fs::create_directories(heroic / "Witcher 3");
  write("config/heroic/gog_store/installed.json",
        to_json_text(Json{{"installed", Json::array({Json{{"appName", "1207664663"},
                                                          {"install_path", path_to_utf8(heroic / "Witcher 3")},
                                                          {"is_dlc", false}}})}}));
  const auto not_listed = [](const fs::path& path) { return "不是存储空间列出的文件夹：" + path.string(); };
  for (const bool with_steam : {true, false}) {
    SCOPED_TRACE(with_steam ? "with Steam" : "without Steam");
    if (!with_steam) fs::remove_all(dir_.path() / "Steam");
    expect_opens(library_folder(heroic), heroic, "");
    expect_opens(library_folder(heroic / "Witcher 3/.."), heroic, "");
    expect_opens(library_folder(heroic / "Witcher 3"), std::nullopt, not_listed(heroic / "Witcher 3"));
    expect_opens(library_folder(dir_.path() / "Games"), std::nullopt, not_listed(dir_.path() / "Games"));
  }
  // Steam's own folder is not listed once Steam is gone.
  expect_opens(library_folder(dir_.path() / "library2"), std::nullopt, not_listed(dir_.path() / "library2"));
}

TEST(LaunchAddress, LauncherTextsCannotAddParametersOrSteps) {
  using platforms::Launcher;
  using platforms::LauncherInstall;
  EXPECT_EQ(launcher_play_address(LauncherInstall{Launcher::EpicLauncher, "", "", "a&b?c/../d"}),
            "com.epicgames.launcher://apps/a%26b%3Fc%2F..%2Fd?action=launch&silent=true");
  EXPECT_EQ(launcher_play_address(LauncherInstall{Launcher::EpicLauncher, "n s", "i#", "App"}),
            "com.epicgames.launcher://apps/n%20s:i%23:App?action=launch&silent=true");
  EXPECT_EQ(launcher_play_address(LauncherInstall{Launcher::Legendary, "ns", "item", "x&runner=gog"}),
            "heroic://launch?appName=x%26runner%3Dgog&runner=legendary");
  EXPECT_EQ(epic_store_address("黑神话 悟空"), "https://store.epicgames.com/browse?q=%E9%BB%91%E7%A5%9E%E8%AF%9D%20%E6%82%9F%E7%A9%BA");
  EXPECT_EQ(xbox_store_address("9N/../x"), "https://www.xbox.com/games/store/_/9N%2F..%2Fx");
}

TEST_F(LaunchGame, OtherLaunchersGamesPlayThroughTheirLauncherAndShowTheirFolder) {
  ScopedEnv data("XDG_DATA_HOME", (dir_.path() / "data").string());
  fs::create_directories(dir_.path() / "games/Witcher 3");
  write("config/heroic/gog_store/installed.json",
        R"({"installed":[{"appName":"1207664663","install_path":")" + (dir_.path() / "games/Witcher 3").generic_string() +
            R"(","install_size":"1 GiB","is_dlc":false},{"appName":"2","install_path":"relative/x"}]})");
  write("config/heroic/nile_config/nile/installed.json", R"([{"id":"amzn1.adg.product.a","path":"/nowhere"}])");
  struct Case {
    const char* args;
    const char* address;
    const char* handler;
    const char* scheme;
  };
  const Case cases[] = {
      {R"({"mediaKey":"gog|1207664663","action":"play"})", "heroic://launch?appName=1207664663&runner=gog", "heroic",
       "heroic"},
      {R"({"mediaKey":"amazon|amzn1.adg.product.a","action":"play"})",
       "heroic://launch?appName=amzn1.adg.product.a&runner=nile", "heroic", "heroic"},
  };
  for (const auto& c : cases) {
    const Result result = launch(c.args);
    ASSERT_TRUE(result.reply) << c.args;
    EXPECT_EQ(result.reply->text, to_json_text(Json{{"handler", c.handler}})) << c.args;
    EXPECT_EQ(result.opened, std::vector<std::string>{c.address}) << c.args;
    EXPECT_EQ(result.schemes_asked, std::vector<std::string>{c.scheme}) << c.args;
  }
  const Result folder = launch(R"({"mediaKey":"gog|1207664663","action":"folder"})");
  EXPECT_EQ(folder.opened, std::vector<std::string>{file_uri(dir_.path() / "games/Witcher 3")});
  // A relative folder, a folder that is not there and a store page of a
  // store without one open nothing.
  for (const char* args : {R"({"mediaKey":"gog|2","action":"folder"})",
                           R"({"mediaKey":"amazon|amzn1.adg.product.a","action":"folder"})",
                           R"({"mediaKey":"gog|2","action":"store"})"}) {
    const Result refused = launch(args);
    EXPECT_EQ(Json::parse(refused.reply->text)["code"], "invalid_launch") << args;
    EXPECT_TRUE(refused.opened.empty()) << args;
  }
  const Result missing = launch(R"({"mediaKey":"gog|1207664663","action":"play"})", {"heroic"});
  EXPECT_EQ(missing.reply->text, envelope("launcher_missing", "未安装 Heroic 启动器"));
}

TEST(LaunchAddress, EachLaunchersAddressWithItsIdEncoded) {
  using platforms::HeroicRunner;
  using platforms::Launcher;
  using platforms::LauncherInstall;
  struct Case {
    LauncherInstall install;
    const char* address;
    const char* scheme;
  };
  const Case cases[] = {
      {{Launcher::GogGalaxy, "", "", "1207664663"}, "goggalaxy://openGameView/1207664663", "goggalaxy"},
      {{Launcher::Battlenet, "", "", "wow/../x"}, "battlenet://wow%2F..%2Fx", "battlenet"},
      {{Launcher::Amazon, "", "", "amzn1.adg.product.a b"}, "amazon-games://play/amzn1.adg.product.a%20b", "amazon-games"},
      {{Launcher::Itch, "", "", "cave?x"}, "itch://caves/cave%3Fx/launch", "itch"},
      {{Launcher::Lutris, "", "", "12"}, "lutris:rungameid/12", "lutris"},
      {{Launcher::Heroic, "", "", "1207664663", HeroicRunner::Gog}, "heroic://launch?appName=1207664663&runner=gog",
       "heroic"},
      {{Launcher::Heroic, "", "", "amzn&x", HeroicRunner::Nile}, "heroic://launch?appName=amzn%26x&runner=nile", "heroic"},
      {{Launcher::Ea, "", "", "Origin.OFR.50.0001,Origin.OFR.50.0002&x=1"},
       "origin2://game/launch?offerIds=Origin.OFR.50.0001,Origin.OFR.50.0002%26x%3D1", "origin2"},
      {{Launcher::Ubisoft, "", "", "635"}, "uplay://launch/635/0", "uplay"},
      {{Launcher::Xbox, "Microsoft.Game_8wekyb3d8bbwe", "Game!x", "Game"},
       "shell:AppsFolder\\Microsoft.Game_8wekyb3d8bbwe!Game%21x", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(launcher_play_address(c.install), c.address);
    EXPECT_EQ(launcher_scheme(c.install.launcher), c.scheme) << c.address;
  }
}

TEST(LaunchAddress, FileUriOfPosixAndDrivePaths) {
  EXPECT_EQ(file_uri(fs::path("/home/u/Steam/steamapps/common/Dota 2")), "file:///home/u/Steam/steamapps/common/Dota%202");
  EXPECT_EQ(file_uri(fs::path(u8"C:/Games/游戏#1")), "file:///C:/Games/%E6%B8%B8%E6%88%8F%231");
}

}  // namespace
}  // namespace zf
