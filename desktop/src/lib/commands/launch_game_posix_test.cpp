// launch_game with the real system seams: the opener runs "xdg-open" and the
// scheme question runs "xdg-mime", both stand-ins first on the search path
// that write down the arguments they were given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "core/nettest/scoped_env.hpp"
#include "core/testing/binary_kv_writer.hpp"
#include "core/testing/temp_dir.hpp"
#include "desktop/src/lib/dispatcher.hpp"
#include "desktop/src/lib/scheme_handler.hpp"
#include "desktop/src/lib/system_opener.hpp"

namespace zf {
namespace {

namespace fs = std::filesystem;
using nettest::ScopedEnv;

class LaunchGameOpener : public ::testing::Test {
 protected:
  LaunchGameOpener()
      : path_("PATH", (dir_.path() / "bin").string()),
        steam_root_("STEAM_ROOT", (dir_.path() / "Steam").string()),
        home_("HOME", (dir_.path() / "home").string()) {}

  void SetUp() override {
    zf::testing::write_file(dir_.path() / "Steam/config/loginusers.vdf", "\"users\" {}\n");
    zf::testing::write_file(dir_.path() / "Steam/steamapps/appmanifest_570.acf",
                            "\"AppState\" { \"appid\" \"570\" \"installdir\" \"dota\" }\n");
    fs::create_directories(dir_.path() / "home");
    // Each argument on a line of its own, after the count.
    install_tool("xdg-open", "printf '%s\\n' \"$#\" \"$@\" >> '" + log("opened").string() + "'\nexit ${OPEN_STATUS:-0}\n");
    install_tool("xdg-mime", "printf '%s\\n' \"$@\" >> '" + log("asked").string() + "'\n"
                             "[ \"$3\" = x-scheme-handler/steam ] && echo steam.desktop\nexit 0\n");
  }

  fs::path log(const char* name) const { return dir_.path() / name; }

  void install_tool(const char* name, const std::string& body) {
    const fs::path tool = dir_.path() / "bin" / name;
    zf::testing::write_file(tool, "#!/bin/sh\n" + body);
    fs::permissions(tool, fs::perms::owner_all);
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  CommandReply launch(const char* args) {
    std::optional<CommandReply> reply;
    DispatchEnvironment env;
    env.open_url = open_with_system_handler;
    EXPECT_TRUE(dispatch_command("launch_game", Json::parse(args), [&](CommandReply r) { reply = std::move(r); }, env));
    return reply.value_or(CommandReply{ReplyKind::Rejection, "no answer"});
  }

  zf::testing::TempDir dir_;
  ScopedEnv path_, steam_root_, home_;
};

TEST_F(LaunchGameOpener, TheOpenerGetsTheAddressAsItsOneArgument) {
  const CommandReply reply = launch(R"({"appid":570,"action":"play"})");
  EXPECT_EQ(reply.kind, ReplyKind::Success) << reply.text;
  EXPECT_EQ(reply.text, R"({"handler":"steam"})");
  EXPECT_EQ(read(log("asked")), "query\ndefault\nx-scheme-handler/steam\n");
  EXPECT_EQ(read(log("opened")), "1\nsteam://rungameid/570\n");
}

TEST_F(LaunchGameOpener, AShortcutStartsByItsSixtyFourBitId) {
  using namespace zf::testing;
  write_file(dir_.path() / "Steam/config/loginusers.vdf", "\"users\" { \"76561197960265729\" { \"Timestamp\" \"1\" } }\n");
  write_file(dir_.path() / "Steam/userdata/1/config/shortcuts.vdf",
             write_binary_kv({kv_section("shortcuts", {kv_section("0", {kv_int32("appid", static_cast<std::int32_t>(0xf768ba3bu)),
                                                                      kv_string("AppName", "Spore")})})}));
  const CommandReply reply = launch(R"({"appid":4150835771,"action":"play"})");
  EXPECT_EQ(reply.kind, ReplyKind::Success) << reply.text;
  EXPECT_EQ(read(log("opened")), "1\nsteam://rungameid/17827703887545499648\n");
  EXPECT_EQ(launch(R"({"appid":4150835771,"action":"folder"})").kind, ReplyKind::Failure);
}

TEST_F(LaunchGameOpener, NoRegisteredProgramMeansLauncherMissingWithoutOpening) {
  EXPECT_EQ(scheme_handler_state("steam"), SchemeHandler::Registered);
  EXPECT_EQ(scheme_handler_state("heroic"), SchemeHandler::Missing);
  fs::remove(dir_.path() / "bin/xdg-mime");
  EXPECT_EQ(scheme_handler_state("steam"), SchemeHandler::Unknown);
}

TEST_F(LaunchGameOpener, WithoutTheQueryHelperTheOpenerDecides) {
  fs::remove(dir_.path() / "bin/xdg-mime");
  const CommandReply reply = launch(R"({"appid":440,"action":"install"})");
  EXPECT_EQ(reply.kind, ReplyKind::Success) << reply.text;
  EXPECT_EQ(read(log("opened")), "1\nsteam://install/440\n");
}

TEST_F(LaunchGameOpener, AFailingOpenerIsAnError) {
  ScopedEnv status("OPEN_STATUS", "4");
  const CommandReply reply = launch(R"({"appid":570,"action":"play"})");
  EXPECT_EQ(reply.kind, ReplyKind::Failure);
  EXPECT_EQ(reply.text, R"({"code":"open_failed","detail":"打开失败：xdg-open 退出码 4"})");
}

}  // namespace
}  // namespace zf
