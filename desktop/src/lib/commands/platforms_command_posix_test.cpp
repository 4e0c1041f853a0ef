// `zenfold invoke platforms` and `zenfold invoke import_platforms` run as a
// separate process on a fixture machine: a Steam root, Epic manifests,
// Legendary metadata, an assets folder and real local HTTPS servers standing
// in for the PlayStation Plus and GOG hosts. A fresh process per call means
// the shared HTTP client is built from this test's settings.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>

#include "core/net/hosts.hpp"
#include "core/nettest/https_server.hpp"
#include "core/nettest/scoped_env.hpp"
#include "core/nettest/silent_server.hpp"
#include "core/nettest/test_pki.hpp"
#include "core/testing/appinfo_writer.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/json.hpp"

namespace zf {
namespace {

namespace fs = std::filesystem;
using nettest::ScopedEnv;

const fs::path kPlatformTestdata = fs::path(ZF_SOURCE_DIR) / "core/platforms/testdata";
constexpr const char* kNoSteamNoteText = "未找到 Steam：只列出其他平台的游戏，没有和 Steam 游戏库比对。";

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// status stays -1 unless the program exited by itself.
struct Invocation {
  int status = -1;
  std::string out;
  std::string err;
};

// SetUp builds the fixture machine in a temporary directory and starts the HTTPS server. Each test
// then chooses, host by host, whether the program reaches that server, a closed port or a silent
// one, and invoke() runs the program with that routing.
class PlatformCommands : public ::testing::Test {
 protected:
  PlatformCommands()
      : server_(ca_, {std::string(hosts::kJsDelivr), std::string(hosts::kJsDelivrFastly),
                      std::string(hosts::kGitHubRaw), std::string(hosts::kGogWeb)}) {}

  void SetUp() override {
    // The pattern accepts any leading path, because the mirrors serve the same file under
    // different ones. One app id is a string and the other a number, and the second entry has no
    // recordId, so its key falls back to the app id: psplus|20.
    server_.routes().Get(R"(/.*/data/psplus-games\.json)", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"games":[{"steamAppId":"570","recordId":"dota"},{"steamAppId":20}]})",
                           "application/json");
    });
    server_.routes().Get(R"(/u/[^/]+/games/stats)", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(
          R"({"_embedded":{"items":[{"game":{"id":"1207658924","title":"The Witcher","image":"https://images.gog-statics.com/w"},)"
          R"("stats":{"a":{"playtime":61}}}]},"_links":{}})",
          "application/json");
    });
    server_.start();
    // This server exists only to obtain a port. It is gone when SetUp returns, so connections to
    // closed_port_ are refused.
    nettest::LocalHttpsServer closed(ca_, {"closed"});
    closed.start();
    closed_port_ = closed.port();

    // Steam root with one installed game and app information for another.
    const fs::path steam = dir_ / "Steam";
    zf::testing::write_file(steam / "config/loginusers.vdf", "\"users\" {}\n");
    // fmt needs doubled braces to print single ones.
    zf::testing::write_file(steam / "steamapps/libraryfolders.vdf",
                            fmt::format("\"libraryfolders\" {{ \"0\" {{ \"path\" \"{}\" \"apps\" {{ \"570\" \"1\" }} }} }}\n",
                                        steam.string()));
    zf::testing::write_file(steam / "steamapps/appmanifest_570.acf",
                            "\"AppState\" { \"appid\" \"570\" \"name\" \"Dota 2\" \"installdir\" \"dota\" }\n");
    zf::testing::AppInfoFile appinfo;
    // App 20 has app information but no manifest, so its localized title is known while the game
    // does not count as owned.
    appinfo.records.push_back(zf::testing::simple_app(20, "Team Fortress Classic", "game", "军团要塞"));
    zf::testing::write_file(steam / "appcache/appinfo.vdf", zf::testing::write_app_info(appinfo));

    // copy_file does not create folders, so make_dirs creates the target folder first and returns
    // its path.
    fs::copy_file(kPlatformTestdata / "launchers/epic_unreal_tournament.item",
                  make_dirs(dir_ / "ProgramData/Epic/EpicGamesLauncher/Data/Manifests") / "8AAF.item");
    fs::copy_file(kPlatformTestdata / "launchers/legendary_sugar.json", make_dirs(dir_ / "legendary/metadata") / "Sugar.json");
    zf::testing::write_file(dir_ / "assets/xbox-index.json",
                            R"({"items":[{"id":"9NBLGGH4R315","t":"光环：士官长合集","e":"Halo","cv":"https://store-images.s-microsoft.com/h","cvl":""}]})");
    // The program must trust this authority, or every TLS connection to the local server would
    // fail.
    ca_file_ = ca_.write_pem(dir_.path());
  }

  static fs::path make_dirs(const fs::path& path) {
    fs::create_directories(path);
    return path;
  }

  std::string served(std::string_view host) const { return server_.connect_to_entry(std::string(host)); }
  std::string refused(std::string_view host) const { return fmt::format("{}:443:127.0.0.1:{}", host, closed_port_); }

  // Runs the program with the fixture environment; `connect_to` routes the
  // program's hosts.
  Invocation invoke(const std::string& name, const std::string& args, const std::vector<std::string>& connect_to) {
    // The child started by std::system inherits this process's environment, so all these guards
    // have to stay alive until it has finished.
    nettest::ScopedNoProxyEnv no_proxy;
    ScopedEnv steam_root("STEAM_ROOT", (dir_ / "Steam").string());
    ScopedEnv steam_path("STEAM_PATH", std::nullopt);
    ScopedEnv home("HOME", dir_.path().string());
    ScopedEnv xdg("XDG_CONFIG_HOME", (dir_ / "config").string());
    ScopedEnv program_data("ProgramData", (dir_ / "ProgramData").string());
    ScopedEnv legendary("LEGENDARY_CONFIG_PATH", (dir_ / "legendary").string());
    ScopedEnv assets("ZF_ASSETS_DIR", (dir_ / "assets").string());
    ScopedEnv ca("ZF_NET_CA_FILE", ca_file_.string());
    std::string routes;
    // Entries are joined with commas, without a leading one; an empty list gives an empty string.
    for (const auto& entry : connect_to) routes += (routes.empty() ? "" : ",") + entry;
    ScopedEnv route("ZF_NET_CONNECT_TO", routes);
    // Passing the JSON through a file avoids shell quoting of its contents. The double quotes
    // around $(cat ...) keep it one argument even when it contains spaces.
    const fs::path args_file = dir_ / "args.json";
    zf::testing::write_file(args_file, args);
    const std::string command = fmt::format("'{}' invoke {} \"$(cat '{}')\" > '{}' 2> '{}'",
                                            (fs::path(ZF_BIN_DIR) / "zenfold").string(), name, args_file.string(),
                                            (dir_ / "out.txt").string(), (dir_ / "err.txt").string());
    Invocation result;
    // std::system returns after the program has ended, so both output files are complete when
    // read.
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = read_all(dir_ / "out.txt");
    result.err = read_all(dir_ / "err.txt");
    return result;
  }

  std::vector<std::string> all_served() const {
    return {served(hosts::kJsDelivr), served(hosts::kJsDelivrFastly), served(hosts::kGitHubRaw),
            served(hosts::kGogWeb)};
  }

  // Gives "mediaKey title" for each game, in output order. Text that is not JSON throws here, so
  // tests check the exit status first.
  static std::vector<std::string> keys_and_titles(const std::string& out) {
    std::vector<std::string> rows;
    for (const auto& game : Json::parse(out)) {
      rows.push_back(game["mediaKey"].get<std::string>() + " " + game["title"].get<std::string>());
    }
    return rows;
  }

  zf::testing::TempDir dir_;
  nettest::TestCertificateAuthority ca_;
  // server_ is built from ca_, so it must be declared after it.
  nettest::LocalHttpsServer server_;
  fs::path ca_file_;
  int closed_port_ = 0;
};

TEST_F(PlatformCommands, PlatformsListsEverySourceAndNamesTheirNotes) {
  const auto result = invoke("platforms", R"({"gogUsername":" Jörg "})",
                             {refused(hosts::kJsDelivr), served(hosts::kJsDelivrFastly), served(hosts::kGitHubRaw),
                              served(hosts::kGogWeb)});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(keys_and_titles(result.out),
            (std::vector<std::string>{"epic|9773aa1aa54f4f7b80e44bef04986cea:530145df28a24424923f5828cc9031a1 Rocket League®", "epic|ut:b8538c739273426aa35a98220e258d55 Unreal Tournament",
                                      "gog|1207658924 The Witcher", "psplus|20 军团要塞", "psplus|dota Dota 2",
                                      "xbox|9NBLGGH4R315 光环：士官长合集"}));
  const Json games = Json::parse(result.out);
  EXPECT_EQ(games[4]["steamOwned"], true);
  EXPECT_EQ(games[4]["steamAppId"], 570);
  EXPECT_EQ(games[3]["steamOwned"], false);
  EXPECT_EQ(games[2]["playtimeMinutes"], 61);

  const std::string expected_line = fmt::format(
      "[Zenfold] platforms: 6 条（Epic 启动器：本机装了 1 个游戏；Legendary/Heroic：读到 1 个游戏（清单目录 {}；元数据目录 {}） + "
      "Xbox / Game Pass 公开目录：1 个游戏（{}） + PS Plus 本月会免：2 个游戏（数据来自 {}） + "
      "GOG 用户「Jörg」的公开主页：1 个游戏（https://www.gog.com/u/Jörg/games/stats））\n",
      (dir_ / "ProgramData/Epic/EpicGamesLauncher/Data/Manifests").string(), (dir_ / "legendary/metadata").string(),
      (dir_ / "assets/xbox-index.json").string(), hosts::kPsPlusAddresses[1]);
  EXPECT_EQ(result.err, expected_line);
  bool asked_gog = false;
  for (const auto& request : server_.requests()) {
    if (request.host == hosts::kGogWeb) {
      asked_gog = true;
      EXPECT_EQ(request.target, "/u/J%C3%B6rg/games/stats?sort=recent_playtime&order=desc&page=1");
    }
  }
  EXPECT_TRUE(asked_gog);
}

TEST_F(PlatformCommands, NetworkDownStillAnswersLocalSources) {
  const auto result = invoke("platforms", "{}",
                             {refused(hosts::kJsDelivr), refused(hosts::kJsDelivrFastly), refused(hosts::kGitHubRaw)});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(keys_and_titles(result.out).size(), 3u);
  EXPECT_NE(result.err.find(" + 连不上 PS Plus 会免数据。"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("GOG"), std::string::npos);
}

TEST_F(PlatformCommands, ImportPlatformsReadsExportFilesAndLogsEachFile) {
  const fs::path exports = kPlatformTestdata / "export";
  const std::string args = Json{{"paths", {(exports / "My-Epic-Library-2026.json").string(),
                                           (exports / "ubisoft_by_first_entry.json").string(),
                                           (exports / "ea_by_source.json").string(),
                                           (exports / "notes.txt").string()}},
                                {"gogUsername", nullptr}}
                               .dump();
  const auto result = invoke("import_platforms", args, all_served());
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const auto rows = keys_and_titles(result.out);
  EXPECT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], "ea|1234 Dead Space");
  const std::string first_line = result.err.substr(0, result.err.find('\n'));
  EXPECT_EQ(first_line.rfind("[Zenfold] platforms(import): 10 条（", 0), 0u) << first_line;
  EXPECT_NE(first_line.find("｜导入 5 跳过 4"), std::string::npos);
  EXPECT_NE(result.err.find("\n[Zenfold]   导入 My-Epic-Library-2026.json：2 条\n"
                            "[Zenfold]   导入 ubisoft_by_first_entry.json：1 条\n"
                            "[Zenfold]   导入 ea_by_source.json：2 条\n"
                            "[Zenfold]   导入 notes.txt：识别不出这个导出文件的来源（既没有 source 字段，文件名也不匹配已知前缀）\n"),
            std::string::npos)
      << result.err;
}

TEST_F(PlatformCommands, WithNotesAnswersGamesAndNotesAndWithoutItTheArray) {
  const auto down = std::vector<std::string>{refused(hosts::kJsDelivr), refused(hosts::kJsDelivrFastly),
                                             refused(hosts::kGitHubRaw)};
  const auto plain = invoke("platforms", R"({"withNotes":false})", down);
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  EXPECT_TRUE(Json::parse(plain.out).is_array());

  const auto noted = invoke("platforms", R"({"withNotes":true})", down);
  ASSERT_EQ(noted.status, 0) << noted.out << noted.err;
  const Json answer = Json::parse(noted.out);
  ASSERT_TRUE(answer.is_object());
  EXPECT_EQ(answer["games"], Json::parse(plain.out));
  ASSERT_TRUE(answer["notes"].is_array());
  bool psplus_failed = false;
  for (const auto& note : answer["notes"]) {
    ASSERT_TRUE(note.is_object()) << note.dump();
    ASSERT_EQ(note.size(), 3u) << note.dump();
    // What the page shows: no address, no folder, no library's own words.
    EXPECT_EQ(note["text"].get<std::string>().find("http"), std::string::npos) << note.dump();
    EXPECT_EQ(note["text"].get<std::string>().find(dir_.path().string()), std::string::npos) << note.dump();
    if (note["text"].get<std::string>().starts_with("连不上 PS Plus 会免数据。")) {
      psplus_failed = true;
      EXPECT_EQ(note["kind"], "warning");
    } else {
      EXPECT_EQ(note["kind"], "info") << note.dump();
    }
  }
  EXPECT_TRUE(psplus_failed) << answer["notes"].dump();

  const fs::path exports = kPlatformTestdata / "export";
  const std::string args =
      Json{{"paths", {(exports / "notes.txt").string()}}, {"gogUsername", nullptr}, {"withNotes", true}}.dump();
  const auto imported = invoke("import_platforms", args, all_served());
  ASSERT_EQ(imported.status, 0) << imported.out << imported.err;
  const Json import_answer = Json::parse(imported.out);
  EXPECT_EQ(import_answer["notes"].back(),
            (Json{{"text",
                   "导入 notes.txt：这不是认得的平台库导出文件（认得 Epic、Ubisoft、EA 的导出）。请选择导出工具生成的 JSON 文件。"},
                  {"kind", "warning"},
                  {"source", nullptr}}));

  const auto wrong = invoke("platforms", R"({"withNotes":"yes"})", down);
  EXPECT_NE(wrong.status, 0);
}

TEST_F(PlatformCommands, StalledHostsEndInNotesWithinTheTimeBudget) {
  // Every host accepts the connection and never answers.
  nettest::SilentServer silent;
  std::vector<std::string> routes;
  for (auto host : {hosts::kJsDelivr, hosts::kJsDelivrFastly, hosts::kGitHubRaw, hosts::kGogWeb}) {
    routes.push_back(silent.connect_to_entry(std::string(host)));
  }
  const auto start = std::chrono::steady_clock::now();
  const auto result = invoke("platforms", R"({"gogUsername":"someone"})", routes);
  const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(keys_and_titles(result.out).size(), 3u);  // the local sources
  EXPECT_NE(result.err.find(" + PS Plus 会免数据：在时限内没有应答"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(" + GOG：在时限内没有应答"), std::string::npos) << result.err;
  EXPECT_GE(silent.connections(), 4u);
  // The page gives up after 30 s; the command's own budget ends well before.
  EXPECT_LT(took, 25.0);
  RecordProperty("platforms_seconds", std::to_string(took));
}

TEST_F(PlatformCommands, SpecialFilesAreNamedAndLeftOut) {
  const fs::path fifo = dir_ / "epic-library.json";
  // Opening a pipe for reading blocks until a writer appears, and /dev/zero never ends. Reading
  // either like an export file would hang the command, so the file type has to be checked first.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path exports = kPlatformTestdata / "export";
  const std::string args =
      Json{{"paths", {fifo.string(), "/dev/zero", (exports / "My-Epic-Library-2026.json").string()}}}.dump();
  const auto result = invoke("import_platforms", args, all_served());
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  // The skip count is 1 although two special files were refused, so refused files are not counted
  // in it.
  EXPECT_NE(result.err.find("｜导入 2 跳过 1\n"), std::string::npos) << result.err;
  // These lines give only the file name, while the separate skip lines checked below give the full
  // path.
  EXPECT_NE(result.err.find("[Zenfold]   导入 epic-library.json：不是普通文件\n"
                            "[Zenfold]   导入 zero：不是普通文件\n"
                            "[Zenfold]   导入 My-Epic-Library-2026.json：2 条\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("[Zenfold] 跳过 " + fifo.string() + "（不是普通文件）\n"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("[Zenfold] 跳过 /dev/zero（不是普通文件）\n"), std::string::npos) << result.err;
}

TEST_F(PlatformCommands, LibraryLeavesOutAManifestThatIsANamedPipe) {
  const fs::path manifest = dir_ / "Steam/steamapps/appmanifest_570.acf";
  // mkfifo fails if the path already exists, so the regular manifest has to go first.
  fs::remove(manifest);
  ASSERT_EQ(::mkfifo(manifest.c_str(), 0600), 0);
  const auto result = invoke("library", "{}", {});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  // Game 570 was the only installed one. The app information for app 20 does not put it in the
  // library by itself.
  EXPECT_EQ(result.out, "[]\n");
  EXPECT_NE(result.err.find("[Zenfold] 跳过 " + manifest.string() + "（不是普通文件）\n"), std::string::npos) << result.err;
}

// A player with Epic games only: both commands answer with the launchers'
// games, every Steam field but a source's own appid null, and say so first.
TEST_F(PlatformCommands, WithoutSteamBothCommandsAnswerWithTheOtherStores) {
  fs::remove_all(dir_ / "Steam");
  for (const char* name : {"platforms", "import_platforms"}) {
    const auto result = invoke(name, R"({"paths":[],"withNotes":true})", all_served());
    ASSERT_EQ(result.status, 0) << name << result.out << result.err;
    const Json answer = Json::parse(result.out);
    EXPECT_EQ(answer["notes"][0], (Json{{"text", kNoSteamNoteText}, {"kind", "info"}, {"source", "steam"}})) << name;
    std::vector<std::string> keys;
    for (const Json& game : answer["games"]) {
      keys.push_back(game["mediaKey"]);
      EXPECT_TRUE(game["steamOwned"].is_null()) << game;
      EXPECT_TRUE(game["steamMatch"].is_null()) << game;
      EXPECT_TRUE(game["steamMatchName"].is_null()) << game;
      if (game["source"] != "psplus") EXPECT_TRUE(game["steamAppId"].is_null()) << game;
    }
    EXPECT_NE(std::find(keys.begin(), keys.end(), "epic|ut:b8538c739273426aa35a98220e258d55"), keys.end()) << name;
    EXPECT_NE(std::find(keys.begin(), keys.end(), "xbox|9NBLGGH4R315"), keys.end()) << name;
  }
}

}  // namespace
}  // namespace zf
