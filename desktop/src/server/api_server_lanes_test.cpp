// A command that waits on a hanging host must not hold up the ones that read
// local files: the local API server runs them on separate lanes. Every host
// the platform sources ask is routed to a server that accepts the connection
// and never answers.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/net/hosts.hpp"
#include "core/nettest/scoped_env.hpp"
#include "core/nettest/silent_server.hpp"
#include "desktop/src/server/api_server.hpp"

namespace zf {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kToken = "lane-token";

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(ApiServerLanes, LibraryAnswersWhilePlatformsWaitsOnAHangingHost) {
  nettest::SilentServer silent;
  std::string routes;
  for (auto host : {hosts::kJsDelivr, hosts::kJsDelivrFastly, hosts::kGitHubRaw, hosts::kGogWeb}) {
    routes += (routes.empty() ? "" : ",") + silent.connect_to_entry(std::string(host));
  }
  // The shared HTTP client reads these when it is built, on the first
  // request of this process (each test runs in a process of its own).
  nettest::ScopedNoProxyEnv no_proxy;
  nettest::ScopedEnv connect_to("ZF_NET_CONNECT_TO", routes);
  nettest::ScopedEnv steam_root("STEAM_ROOT", ZF_TESTDATA_DIR "/steam_root");
  nettest::ScopedEnv steam_path("STEAM_PATH", std::nullopt);

  ApiServer server(ApiServerOptions{0, kToken});
  const auto port = server.bind();
  ASSERT_TRUE(port) << port.error();
  std::thread serving([&] { server.run(); });
  const httplib::Headers headers{{"Authorization", std::string("Bearer ") + kToken}};
  const auto get = [&](const char* target) {
    httplib::Client client("127.0.0.1", *port);
    client.set_read_timeout(120, 0);
    return client.Get(target, headers);
  };

  const auto platforms_start = Clock::now();
  auto platforms = std::async(std::launch::async, [&] {
    auto result = get("/v1/platforms?gog=someone");
    return std::make_pair(std::move(result), seconds_since(platforms_start));
  });
  // Once a source has connected, the command is waiting on the network.
  while (silent.connections() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));

  const auto library_start = Clock::now();
  const auto library = get("/v1/steam/library");
  const double library_seconds = seconds_since(library_start);
  ASSERT_TRUE(library);
  EXPECT_EQ(library->status, 200);
  EXPECT_EQ(library->body.front(), '[');
  // Answered while platforms still waits, not after it.
  EXPECT_EQ(platforms.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  auto [platforms_result, platforms_seconds] = platforms.get();
  ASSERT_TRUE(platforms_result);
  EXPECT_EQ(platforms_result->status, 200);
  EXPECT_LT(platforms_seconds, 25.0);
  RecordProperty("library_seconds", std::to_string(library_seconds));
  RecordProperty("platforms_seconds", std::to_string(platforms_seconds));
  std::printf("library answered in %.3f s while platforms waited; platforms answered in %.1f s\n", library_seconds,
              platforms_seconds);

  server.stop();
  serving.join();
}

// Twelve name look-ups of 20 ids against a store host that never answers,
// more than the browser could even hold open: the library, the page and a
// cover still answer while they wait, and every look-up is answered within
// the page's 30 s (with the names it has, or as refused while the others
// wait), never held past it.
TEST(ApiServerLanes, LocalAnswersWhileNameLookupsStall) {
  nettest::SilentServer silent;
  nettest::ScopedNoProxyEnv no_proxy;
  nettest::ScopedEnv connect_to("ZF_NET_CONNECT_TO", silent.connect_to_entry(std::string(hosts::kSteamStore)));
  nettest::ScopedEnv steam_root("STEAM_ROOT", ZF_TESTDATA_DIR "/steam_root");
  nettest::ScopedEnv steam_path("STEAM_PATH", std::nullopt);

  ApiServer server(ApiServerOptions{0, kToken});
  const auto port = server.bind();
  ASSERT_TRUE(port) << port.error();
  std::thread serving([&] { server.run(); });
  const httplib::Headers headers{{"Authorization", std::string("Bearer ") + kToken}};
  const auto get = [&](const std::string& target, int timeout_seconds) {
    httplib::Client client("127.0.0.1", *port);
    client.set_read_timeout(timeout_seconds, 0);
    return client.Get(target.c_str(), headers);
  };

  constexpr int kLookups = 12;
  std::vector<std::future<std::pair<int, double>>> lookups;
  for (int n = 0; n < kLookups; ++n) {
    lookups.push_back(std::async(std::launch::async, [&, n] {
      std::string ids;
      for (int i = 0; i < 20; ++i) ids += (i ? "," : "") + std::to_string(2000000 + n * 20 + i);
      const auto start = Clock::now();
      // Given up after 30 s, as the page does.
      auto answer = get("/v1/steam/names?ids=" + ids, 30);
      return std::make_pair(answer ? answer->status : -1, seconds_since(start));
    }));
  }
  while (silent.connections() < 8) std::this_thread::sleep_for(std::chrono::milliseconds(10));

  double slowest = 0;
  for (const char* target : {"/v1/steam/library", "/", "/covers/570", "/v1/steam/library"}) {
    const auto start = Clock::now();
    const auto answer = get(target, 60);
    slowest = std::max(slowest, seconds_since(start));
    ASSERT_TRUE(answer) << target;
    EXPECT_TRUE(answer->status == 200 || (answer->status == 404 && std::string_view(target).starts_with("/covers/")))
        << target << " " << answer->status;
  }
  // Answered while the look-ups still wait on the store host.
  int waiting = 0;
  for (auto& lookup : lookups) waiting += lookup.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
  EXPECT_GE(waiting, 1);

  for (auto& lookup : lookups) {
    const auto [status, seconds] = lookup.get();
    EXPECT_TRUE(status == 200 || status == 503) << status << " after " << seconds << " s";
  }
  std::printf("slowest local answer %.3f s while %d name look-ups waited on a silent store host\n", slowest, waiting);
  RecordProperty("slowest_local_seconds", std::to_string(slowest));
  server.stop();
  serving.join();
}

}  // namespace
}  // namespace zf
