// The loopback server counts a caller as gone once it has closed its
// connection: a command still queued for it is then not run. The single
// local lane is held by a launch_game whose scheme question ("xdg-mime", a
// stand-in first on the search path that writes down each call and hangs)
// runs until the helper limit; a second launch_game queued behind it comes
// from a client that gives up after a second and closes its connection.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "core/nettest/scoped_env.hpp"
#include "core/testing/temp_dir.hpp"
#include "desktop/src/server/api_server.hpp"

namespace zf {
namespace {

namespace fs = std::filesystem;
using nettest::ScopedEnv;

constexpr const char* kToken = "caller-token";
constexpr const char* kLaunch = R"({"appid":570,"action":"play"})";

int lines_of(const fs::path& path) {
  std::ifstream in(path);
  int count = 0;
  for (std::string line; std::getline(in, line);) ++count;
  return count;
}

class ApiServerCallers : public ::testing::Test {
 protected:
  ApiServerCallers()
      : path_("PATH", (dir_.path() / "bin").string() + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")),
        steam_root_("STEAM_ROOT", (dir_.path() / "Steam").string()),
        steam_path_("STEAM_PATH", std::nullopt),
        home_("HOME", (dir_.path() / "home").string()) {
    zf::testing::write_file(dir_.path() / "Steam/config/loginusers.vdf", "\"users\" {}\n");
    zf::testing::write_file(dir_.path() / "Steam/steamapps/appmanifest_570.acf",
                            "\"AppState\" { \"appid\" \"570\" \"installdir\" \"dota\" }\n");
    fs::create_directories(dir_.path() / "home");
    install_tool("xdg-mime", "echo asked >> '" + (dir_.path() / "asked").string() + "'\nexec sleep 600\n");
    install_tool("xdg-open", "echo opened >> '" + (dir_.path() / "opened").string() + "'\n");
  }

  void install_tool(const char* name, const std::string& body) {
    const fs::path tool = dir_.path() / "bin" / name;
    zf::testing::write_file(tool, "#!/bin/sh\n" + body);
    fs::permissions(tool, fs::perms::owner_all);
  }

  zf::testing::TempDir dir_;
  ScopedEnv path_, steam_root_, steam_path_, home_;
};

TEST_F(ApiServerCallers, AQueuedCommandWhoseConnectionClosedIsNotRun) {
  ApiServer server(ApiServerOptions{0, kToken});
  const auto port = server.bind();
  ASSERT_TRUE(port) << port.error();
  std::thread serving([&] { server.run(); });
  const httplib::Headers headers{{"Authorization", std::string("Bearer ") + kToken}};
  const auto post = [&](const char* command, const char* body, int timeout_seconds) {
    httplib::Client client("127.0.0.1", *port);
    client.set_read_timeout(timeout_seconds, 0);
    // Leaving the scope closes the connection, answered or not.
    return client.Post((std::string("/v1/commands/") + command).c_str(), headers, body, "application/json");
  };

  auto first = std::async(std::launch::async, [&] { return post("launch_game", kLaunch, 60); });
  const fs::path asked = dir_.path() / "asked";
  for (int i = 0; i < 1000 && lines_of(asked) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(lines_of(asked), 1);

  // Queued behind the first; this client gives up and closes.
  const auto abandoned = post("launch_game", kLaunch, 1);
  EXPECT_FALSE(abandoned);

  // The first ends at the helper's limit; the opener then decides.
  const auto answered = first.get();
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 200) << answered->body;
  // Queued after the abandoned one: once it answers, that one was dropped
  // or done.
  const auto after = post("core_info", "{}", 60);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
  EXPECT_EQ(lines_of(asked), 1);
  EXPECT_EQ(lines_of(dir_.path() / "opened"), 1);

  server.stop();
  serving.join();
}

}  // namespace
}  // namespace zf
