// `zenfold invoke game_badges` and `zenfold invoke steam_names` as separate
// processes, so each call builds the shared HTTP client from the environment
// given here: a local HTTPS server stands in for the Steam store, and the
// proxies are Debian's tinyproxy and microsocks.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "core/net/hosts.hpp"
#include "core/nettest/https_server.hpp"
#include "core/nettest/proxies.hpp"
#include "core/nettest/test_pki.hpp"
#include "core/util/json.hpp"

extern char** environ;

namespace zf {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct Invocation {
  int status = -1;
  std::string out;
};

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class StoreCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ca_file_ = ca_.write_pem(dir_.path());
    server_.routes().Get("/api/appdetails", [this](const httplib::Request& request, httplib::Response& response) {
      const int now = ++in_flight_;
      for (int seen = max_in_flight_.load(); now > seen && !max_in_flight_.compare_exchange_weak(seen, now);) {
      }
      // A short hold keeps the parallel lookups overlapping.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const std::string appid = request.get_param_value("appids");
      if (appid == "570") {
        response.set_content(R"({"570":{"success":true,"data":{"name":"Dota 2","categories":[)"
                             R"({"id":1,"description":"Multi-player"},{"id":29,"description":"Steam Trading Cards"}]}}})",
                             "application/json");
      } else {
        response.set_content("{\"" + appid + "\":{\"success\":true,\"data\":{\"name\":\"游戏 " + appid + "\"}}}",
                             "application/json");
      }
      --in_flight_;
    });
    server_.start();
  }

  // Runs the program without a shell, with only PATH, the test root and the
  // variables given here in its environment (so no proxy of the machine's).
  Invocation invoke(const std::string& name, const std::string& args, std::map<std::string, std::string> env = {}) {
    if (!env.count("ZF_NET_CONNECT_TO")) env["ZF_NET_CONNECT_TO"] = server_.connect_to_entry(std::string(hosts::kSteamStore));
    env["ZF_NET_CA_FILE"] = ca_file_.string();
    if (const char* path = std::getenv("PATH")) env["PATH"] = path;
    std::vector<std::string> entries;
    for (const auto& [key, value] : env) entries.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::string program = (fs::path(ZF_BIN_DIR) / "zenfold").string();
    std::string verb = "invoke";
    std::string command = name;
    std::string arguments = args;
    char* argv[] = {program.data(), verb.data(), command.data(), arguments.data(), nullptr};
    const fs::path out = dir_.path() / "out.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Invocation result;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return result;
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_all(out);
    while (!result.out.empty() && result.out.back() == '\n') result.out.pop_back();
    return result;
  }

  nettest::TempDir dir_;
  nettest::TestCertificateAuthority ca_;
  nettest::LocalHttpsServer server_{ca_, {std::string(hosts::kSteamStore)}};
  fs::path ca_file_;
  std::atomic<int> in_flight_{0};
  std::atomic<int> max_in_flight_{0};
};

constexpr const char* kDotaReport =
    R"({"appid":570,"hasCards":true,"hasAchievements":false,"achievementsTotal":null,)"
    R"("categories":["Multi-player","Steam Trading Cards"],"cardsUrl":"https://steamcommunity.com/my/gamecards/570",)"
    R"("achievementsUrl":"https://steamcommunity.com/stats/570/achievements","note":null})";

TEST_F(StoreCommands, GameBadgesAnswersTheReport) {
  const auto result = invoke("game_badges", R"({"appid":570})");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kDotaReport);
  ASSERT_EQ(server_.request_count(), 1u);
  EXPECT_EQ(server_.requests()[0].target, "/api/appdetails?appids=570&l=schinese");
}

TEST_F(StoreCommands, GameBadgesWithoutNetworkAnswersNullsAndTheNote) {
  const auto result = invoke("game_badges", R"({"appid":570})",
                             {{"ZF_NET_CONNECT_TO", "store.steampowered.com:443:127.0.0.1:" +
                                                        std::to_string(nettest::free_loopback_port())}});
  EXPECT_EQ(result.status, 0);
  const auto report = Json::parse(result.out);
  EXPECT_TRUE(report["hasCards"].is_null());
  EXPECT_TRUE(report["hasAchievements"].is_null());
  EXPECT_TRUE(report["achievementsTotal"].is_null());
  EXPECT_EQ(report["categories"], Json::array());
  EXPECT_THAT(report["note"].get<std::string>(), HasSubstr("商店元数据暂时取不到"));
  EXPECT_EQ(report["cardsUrl"], "https://steamcommunity.com/my/gamecards/570");
}

TEST_F(StoreCommands, GameBadgesRefusesAppidZeroWithoutARequest) {
  const auto result = invoke("game_badges", R"({"appid":0})");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, R"({"code":"invalid","detail":"appid 无效"})");
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(StoreCommands, SteamNamesFetchesOnAtMostEightThreads) {
  std::string ids;
  for (int id = 1; id <= 30; ++id) ids += (ids.empty() ? "" : ",") + std::to_string(id);
  const auto result = invoke("steam_names", "{\"ids\":[" + ids + "]}");
  EXPECT_EQ(result.status, 0);
  const auto names = Json::parse(result.out);
  EXPECT_EQ(names.size(), 30u);
  EXPECT_EQ(names["17"], "游戏 17");
  EXPECT_EQ(server_.request_count(), 30u);
  EXPECT_LE(max_in_flight_.load(), 8);
}

TEST_F(StoreCommands, SteamNamesOfNoIdsMakesNoRequest) {
  const auto result = invoke("steam_names", R"({"ids":[]})");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "{}");
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(StoreCommands, HttpsProxyVariableSendsRequestsThroughTinyproxy) {
  nettest::TinyProxy proxy;
  const auto result = invoke("game_badges", R"({"appid":570})", {{"HTTPS_PROXY", proxy.address()}});
  EXPECT_EQ(result.out, kDotaReport);
  EXPECT_THAT(proxy.log(), HasSubstr("CONNECT"));
}

TEST_F(StoreCommands, Socks5AddressSendsRequestsThroughMicrosocks) {
  // The proxy demands credentials, so a success shows the request used it.
  nettest::MicroSocks proxy("zenfold", "s3cret");
  const auto result = invoke("game_badges", R"({"appid":570})", {{"ALL_PROXY", proxy.address()}});
  EXPECT_EQ(result.out, kDotaReport);
  const auto refused = invoke("game_badges", R"({"appid":570})",
                              {{"ALL_PROXY", "socks5://zenfold:wrong@127.0.0.1:" + std::to_string(proxy.port())}});
  EXPECT_THAT(refused.out, HasSubstr("商店元数据暂时取不到"));
  EXPECT_EQ(server_.request_count(), 1u);
}

}  // namespace
}  // namespace zf
