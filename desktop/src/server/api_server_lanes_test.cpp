// A command that waits on a hanging host must not hold up the ones that read
// local files: the local API server runs them on separate lanes. Every host
// the platform sources ask is routed to a server that accepts the connection
// and never answers.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/net/hosts.hpp"
#include "core/nettest/scoped_env.hpp"
#include "core/nettest/silent_server.hpp"
#include "core/store/steam_names.hpp"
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
// more than the browser could even hold open, each abandoned by its client
// (the connection closed, as a page does when it reloads) while its look-ups
// still hang: the library, the page and a cover still answer, within a
// bound far below the stall (a check that nothing hangs, not a speed goal),
// and a look-up asked afterwards is answered within the page's 30 s.
TEST(ApiServerLanes, LocalAnswersWhileNameLookupsStall) {
  // Closed before the test ends (below).
  std::optional<nettest::SilentServer> silent(std::in_place);
  nettest::ScopedNoProxyEnv no_proxy;
  nettest::ScopedEnv connect_to("ZF_NET_CONNECT_TO", silent->connect_to_entry(std::string(hosts::kSteamStore)));
  nettest::ScopedEnv steam_root("STEAM_ROOT", ZF_TESTDATA_DIR "/steam_root");
  nettest::ScopedEnv steam_path("STEAM_PATH", std::nullopt);

  ApiServer server(ApiServerOptions{0, kToken});
  const auto port = server.bind();
  ASSERT_TRUE(port) << port.error();
  std::thread serving([&] { server.run(); });
  const httplib::Headers headers{{"Authorization", std::string("Bearer ") + kToken}};
  // The client, and with it the connection, goes when the call returns.
  const auto get = [&](const std::string& target, int timeout_seconds) {
    httplib::Client client("127.0.0.1", *port);
    client.set_read_timeout(timeout_seconds, 0);
    return client.Get(target.c_str(), headers);
  };
  const auto names_of = [](int n) {
    std::string ids;
    for (int i = 0; i < 20; ++i) ids += (i ? "," : "") + std::to_string(2000000 + n * 20 + i);
    return "/v1/steam/names?ids=" + ids;
  };

  constexpr int kLookups = 12;
  std::vector<std::future<int>> lookups;
  for (int n = 0; n < kLookups; ++n) {
    lookups.push_back(std::async(std::launch::async, [&, n] {
      // Given up after 2 s: the client closes its connection.
      const auto answer = get(names_of(n), 2);
      return answer ? answer->status : -1;
    }));
  }
  while (silent->connections() < 8) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (auto& lookup : lookups) {
    const int status = lookup.get();
    // Refused at once when too many wait, else abandoned.
    EXPECT_TRUE(status == -1 || status == 503) << status;
  }

  // Far below the 28 s a stalled command may take.
  constexpr double kBoundSeconds = 10.0;
  double slowest = 0;
  for (const char* target : {"/v1/steam/library", "/", "/covers/570", "/v1/steam/library"}) {
    const auto start = Clock::now();
    const auto answer = get(target, 60);
    const double seconds = seconds_since(start);
    slowest = std::max(slowest, seconds);
    ASSERT_TRUE(answer) << target;
    EXPECT_TRUE(answer->status == 200 || (answer->status == 404 && std::string_view(target).starts_with("/covers/")))
        << target << " " << answer->status;
    EXPECT_LT(seconds, kBoundSeconds) << target;
  }
  std::printf("slowest local answer %.3f s while %d abandoned name look-ups waited on a silent store host\n", slowest,
              kLookups);
  RecordProperty("slowest_local_seconds", std::to_string(slowest));

  // The abandoned look-ups' places come back: at once where the server can
  // tell that their connections closed, else when their commands' budgets
  // end. A look-up asked then (again after "busy", as the page does) is taken
  // and answered with what it has, or "timeout", within the page's 30 s.
  const auto start = Clock::now();
  auto later = get(names_of(kLookups), 30);
  while (later && later->status == 503 && seconds_since(start) < 40) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    later = get(names_of(kLookups), 30);
  }
  ASSERT_TRUE(later) << "no answer after " << seconds_since(start) << " s";
  EXPECT_TRUE(later->status == 200 || later->status == 504) << later->status;

  server.stop();
  serving.join();
  // The look-ups' workers outlive their commands and are still stalled in
  // their TLS handshakes. Left running, they would meet the process's end,
  // which tears OpenSSL down under them: the host goes, so that they fail at
  // once, and they are waited for.
  silent.reset();
  EXPECT_TRUE(store::wait_for_name_workers(Clock::now() + std::chrono::seconds(30)));
}

}  // namespace
}  // namespace zf
