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

}  // namespace
}  // namespace zf
