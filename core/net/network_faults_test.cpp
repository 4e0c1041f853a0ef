// How the HTTP client survives broken servers and proxies: every fault ends
// in a failed fetch_text with a readable text, within the client's time-outs,
// and never in a hang, a crash or a half-read body taken as the answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/net/hosts.hpp"
#include "core/net/http_client.hpp"
#include "core/nettest/faulty_server.hpp"
#include "core/nettest/https_server.hpp"
#include "core/nettest/proxies.hpp"
#include "core/nettest/scoped_env.hpp"
#include "core/nettest/test_pki.hpp"

namespace zf::net {
namespace {

using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using nettest::FaultyHttpsServer;
using nettest::ServerFault;
using nettest::TestCertificateAuthority;
using std::chrono::hours;
using std::chrono::seconds;

// A host of the allow-list, sent to the local servers by connect-to entries.
const std::string kStoreHost(hosts::kSteamStore);
const std::string kStoreUrl = "https://" + kStoreHost + "/api/appdetails";

class NetworkFaultsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ca_ = new TestCertificateAuthority(); }
  static void TearDownTestSuite() {
    delete ca_;
    ca_ = nullptr;
  }

  std::unique_ptr<FaultyHttpsServer> faulty(ServerFault fault) const {
    return std::make_unique<FaultyHttpsServer>(ca_->issue({kStoreHost}), fault);
  }

  // A client that trusts the test root and sends the store host to `entry`.
  static HttpClient client_to(const std::string& entry, HttpClientSettings settings = {},
                              std::string roots = ca_->pem()) {
    return HttpClient(std::move(settings), CurlNetSettings(std::move(roots), {entry}));
  }

  static HttpClientSettings stall_limit(seconds limit) {
    HttpClientSettings settings;
    settings.stall_limit = limit;
    return settings;
  }

  static TestCertificateAuthority* ca_;
  nettest::ScopedNoProxyEnv no_proxy_;
};

TestCertificateAuthority* NetworkFaultsTest::ca_ = nullptr;

TEST_F(NetworkFaultsTest, WellBehavedFaultyServerAnswers) {
  // The control for the cases below: the same server without a fault.
  const auto server = faulty(ServerFault::None);
  const auto text = fetch_text(client_to(server->connect_to_entry(kStoreHost)), kStoreUrl);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, "ok");
}

TEST_F(NetworkFaultsTest, RefusedConnectionFails) {
  const int closed_port = nettest::free_loopback_port();
  const auto text =
      fetch_text(client_to(kStoreHost + ":443:127.0.0.1:" + std::to_string(closed_port)), kStoreUrl);
  ASSERT_FALSE(text);
  EXPECT_THAT(text.error(), StartsWith("GET " + kStoreUrl + " 失败："));
  EXPECT_THAT(text.error(), AnyOf(HasSubstr("refused"), HasSubstr("connect")));
}

TEST_F(NetworkFaultsTest, StallAfterHeadersFailsAtTheStallLimit) {
  // The shared client's own limit of 10 s, waited out once.
  const auto server = faulty(ServerFault::StallAfterHeaders);
  const HttpClient client = client_to(server->connect_to_entry(kStoreHost));
  ASSERT_EQ(client.settings().stall_limit, std::chrono::milliseconds(10000));
  const auto text = fetch_text(client, kStoreUrl);
  server->release();
  ASSERT_FALSE(text);
  EXPECT_THAT(text.error(), HasSubstr("too slow"));
  EXPECT_EQ(server->requests_read(), 1u);
}

TEST_F(NetworkFaultsTest, StallInBodyFailsAtTheStallLimit) {
  const auto server = faulty(ServerFault::StallInBody);
  const auto text = fetch_text(client_to(server->connect_to_entry(kStoreHost), stall_limit(seconds(1))), kStoreUrl);
  server->release();
  ASSERT_FALSE(text);
  EXPECT_THAT(text.error(), HasSubstr("too slow"));
}

TEST_F(NetworkFaultsTest, ConnectionResetMidBodyFails) {
  const auto server = faulty(ServerFault::ResetMidBody);
  const auto text = fetch_text(client_to(server->connect_to_entry(kStoreHost)), kStoreUrl);
  ASSERT_FALSE(text);
  EXPECT_THAT(text.error(), StartsWith("GET " + kStoreUrl + " 失败："));
  EXPECT_EQ(server->requests_read(), 1u);
}

TEST_F(NetworkFaultsTest, RedirectLoopEndsAfterFiveRedirects) {
  nettest::LocalHttpsServer server(*ca_, {kStoreHost});
  server.routes().Get("/loop", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/loop");
  });
  server.start();
  const auto text = fetch_text(client_to(server.connect_to_entry(kStoreHost)),
                               "https://" + kStoreHost + "/loop");
  ASSERT_FALSE(text);
  EXPECT_THAT(text.error(), HasSubstr("重定向超过 5 次"));
  // The first request and five redirects, then no more.
  EXPECT_EQ(server.request_count(), 6u);
}

struct ValidityCase {
  const char* name;
  seconds not_before;
  seconds not_after;
  bool accepted;
};

class CertificateValidityTest : public NetworkFaultsTest, public ::testing::WithParamInterface<ValidityCase> {};

TEST_P(CertificateValidityTest, OnlyACurrentCertificateIsAccepted) {
  const auto& param = GetParam();
  const auto issued = nettest::issue_with_validity({kStoreHost}, param.not_before, param.not_after);
  FaultyHttpsServer server(issued.certificate, ServerFault::None);
  const auto text = fetch_text(client_to(server.connect_to_entry(kStoreHost), {}, issued.root_pem), kStoreUrl);
  if (param.accepted) {
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, "ok");
  } else {
    ASSERT_FALSE(text);
    EXPECT_THAT(text.error(), AnyOf(HasSubstr("expired"), HasSubstr("not yet valid")));
    EXPECT_EQ(server.requests_read(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CertificateValidityTest,
    ::testing::Values(ValidityCase{"Current", -hours(24), hours(24), true},
                      ValidityCase{"Expired", -hours(24 * 10), -hours(24), false},
                      ValidityCase{"NotYetValid", hours(24), hours(24 * 10), false}),
    [](const ::testing::TestParamInfo<ValidityCase>& info) { return std::string(info.param.name); });

TEST_F(NetworkFaultsTest, ProxyThatRefusesConnectFails) {
  if (const auto reason = nettest::test_tools_unavailable()) GTEST_SKIP() << *reason;
  // tinyproxy allows CONNECT only to the ports it lists; port 1 is never the
  // server's, so it answers every CONNECT with a refusal.
  const auto server = faulty(ServerFault::None);
  nettest::TempDir dir;
  const int port = nettest::free_loopback_port();
  const auto config = dir.path() / "tinyproxy.conf";
  std::ofstream(config, std::ios::binary) << "Port " << port << "\n"
                        << "Listen 127.0.0.1\n"
                        << "Timeout 30\n"
                        << "LogFile \"" << nettest::test_tool_path(dir.path() / "tinyproxy.log") << "\"\n"
                        << "LogLevel Connect\n"
                        << "Allow 127.0.0.1\n"
                        << "ConnectPort 1\n";
  nettest::ChildProcess proxy({nettest::test_tool("tinyproxy"), "-d", "-c", nettest::test_tool_path(config)},
                              dir.path() / "tinyproxy.out", port);

  HttpClientSettings settings;
  auto address = parse_proxy_address("http://127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(address);
  settings.proxy = *address;
  const auto text = fetch_text(client_to(server->connect_to_entry(kStoreHost), settings), kStoreUrl);
  ASSERT_FALSE(text);
  EXPECT_THAT(text.error(), HasSubstr("CONNECT"));
  EXPECT_EQ(server->requests_read(), 0u);
}

}  // namespace
}  // namespace zf::net
