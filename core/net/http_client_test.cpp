#include "core/net/http_client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/nettest/https_server.hpp"
#include "core/nettest/proxies.hpp"
#include "core/nettest/scoped_env.hpp"
#include "core/nettest/test_pki.hpp"

namespace zf::net {
namespace {

using ::testing::HasSubstr;
using nettest::LocalHttpsServer;
using nettest::TestCertificateAuthority;

constexpr const char* kStoreHost = "store.steampowered.com";

class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ca_ = new TestCertificateAuthority(); }
  static void TearDownTestSuite() {
    delete ca_;
    ca_ = nullptr;
  }

  void SetUp() override {
    server_ = std::make_unique<LocalHttpsServer>(*ca_, std::vector<std::string>{kStoreHost, "www.gog.com"});
    auto& routes = server_->routes();
    routes.Get("/text", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("hello \xff world", "text/plain; charset=iso-8859-1");
    });
    routes.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("no such thing", "text/plain");
    });
    routes.Get(R"(/sized/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(std::string(std::stoul(request.matches[1]), 'x'), "text/plain");
    });
    routes.Get(R"(/chunked/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      const std::size_t total = std::stoul(request.matches[1]);
      response.set_chunked_content_provider("text/plain", [total](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= total) {
          sink.done();
          return true;
        }
        const std::string chunk(std::min<std::size_t>(65536, total - offset), 'y');
        return sink.write(chunk.data(), chunk.size());
      });
    });
    routes.Get(R"(/hop/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      const int left = std::stoi(request.matches[1]);
      if (left == 0) {
        response.set_content("arrived", "text/plain");
      } else {
        response.set_redirect("/hop/" + std::to_string(left - 1));
      }
    });
    routes.Get("/to-outside", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("https://evil.example/collect");
    });
    routes.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
      // Holds the answer back until the test ends (bounded, so a broken
      // client cannot keep the server thread forever).
      for (int waited = 0; waited < 600 && !released_; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      response.set_content("late", "text/plain");
    });
    server_->start();
  }

  void TearDown() override {
    released_ = true;
    server_.reset();
  }

  // Trusts the test CA and sends the listed hosts to the test server.
  CurlNetSettings net_to_server(std::vector<std::string> hosts = {kStoreHost, "evil.example"}) const {
    std::vector<std::string> entries;
    for (const auto& host : hosts) entries.push_back(server_->connect_to_entry(host));
    return CurlNetSettings(ca_->pem(), entries);
  }

  HttpClient client(HttpClientSettings settings = {}) const { return HttpClient(std::move(settings), net_to_server()); }

  static std::string store_url(const std::string& path) { return std::string("https://") + kStoreHost + path; }

  static TestCertificateAuthority* ca_;
  std::unique_ptr<LocalHttpsServer> server_;
  std::atomic<bool> released_{false};
  nettest::ScopedNoProxyEnv no_proxy_;
};

TestCertificateAuthority* HttpClientTest::ca_ = nullptr;

TEST_F(HttpClientTest, FetchesTextWithOneUserAgentAndTheOriginalHost) {
  const auto text = fetch_text(client(), store_url("/text"));
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, "hello \xEF\xBF\xBD world");
  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/text");
  EXPECT_EQ(requests[0].host, kStoreHost);
  EXPECT_THAT(requests[0].user_agent_headers, ::testing::ElementsAre(std::string(kUserAgent)));
}

TEST_F(HttpClientTest, ErrorStatusFailsFetchText) {
  const auto response = client().get(store_url("/missing"));
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 404);
  const auto text = fetch_text(client(), store_url("/missing"));
  ASSERT_FALSE(text);
  EXPECT_THAT(text.error(), HasSubstr("404"));
}

struct BodyCase {
  const char* route;
  std::size_t size;
  bool accepted;
};

class BodyLimitTest : public HttpClientTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(BodyLimitTest, AcceptsUpToTenMebibytes) {
  const auto& param = GetParam();
  const auto text = fetch_text(client(), store_url(std::string(param.route) + std::to_string(param.size)));
  if (param.accepted) {
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(text->size(), param.size);
  } else {
    ASSERT_FALSE(text);
    EXPECT_THAT(text.error(), HasSubstr("10485760"));
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BodyLimitTest,
                         ::testing::Values(BodyCase{"/sized/", 10'485'760, true}, BodyCase{"/sized/", 10'485'761, false},
                                           BodyCase{"/chunked/", 10'485'760, true},
                                           BodyCase{"/chunked/", 10'485'761, false}));

TEST_F(HttpClientTest, FollowsFiveRedirects) {
  const auto text = fetch_text(client(), store_url("/hop/5"));
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, "arrived");
  EXPECT_EQ(server_->request_count(), 6u);
}

TEST_F(HttpClientTest, SixRedirectsFail) {
  const auto text = fetch_text(client(), store_url("/hop/6"));
  ASSERT_FALSE(text);
  EXPECT_THAT(text.error(), HasSubstr("重定向超过 5 次"));
  EXPECT_EQ(server_->request_count(), 6u);
}

TEST_F(HttpClientTest, RefusedHostIsNeverContacted) {
  const auto text = fetch_text(client(), "https://evil.example/collect");
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "host 不在白名单里：evil.example");
  EXPECT_EQ(server_->request_count(), 0u);
}

TEST_F(HttpClientTest, UnparsableUrlIsNeverRequested) {
  const auto text = fetch_text(client(), "store.steampowered.com/text");
  ASSERT_FALSE(text);
  EXPECT_THAT(text.error(), HasSubstr("URL 无法解析"));
  EXPECT_EQ(server_->request_count(), 0u);
}

TEST_F(HttpClientTest, RedirectToRefusedHostIsNotFollowed) {
  const auto text = fetch_text(client(), store_url("/to-outside"));
  ASSERT_FALSE(text);
  EXPECT_THAT(text.error(), HasSubstr("evil.example"));
  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/to-outside");
}

TEST_F(HttpClientTest, StalledServerFailsAfterTheStallLimit) {
  HttpClientSettings settings;
  settings.stall_limit = std::chrono::seconds(1);
  const auto text = fetch_text(client(settings), store_url("/stall"));
  ASSERT_FALSE(text);
  EXPECT_THAT(text.error(), HasSubstr("too slow"));
}

TEST_F(HttpClientTest, DeadlineEndsARequestThatIsNotStalled) {
  // Without a stall limit only the overall deadline can end the wait.
  HttpClientSettings settings;
  settings.stall_limit = std::nullopt;
  settings.deadline = std::chrono::seconds(1);
  const auto text = fetch_text(client(settings), store_url("/stall"));
  ASSERT_FALSE(text);
  EXPECT_THAT(text.error(), HasSubstr("timed out"));
}

TEST_F(HttpClientTest, CallersDeadlineBoundsTheRequest) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  const auto text = fetch_text(client(), store_url("/stall"), until);
  ASSERT_FALSE(text);
  EXPECT_THAT(text.error(), HasSubstr("timed out"));
}

TEST_F(HttpClientTest, PassedDeadlineSendsNothing) {
  const auto text = fetch_text(client(), store_url("/text"), std::chrono::steady_clock::now());
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "GET " + store_url("/text") + " 失败：超过时限");
  EXPECT_EQ(server_->request_count(), 0u);
}

// Eight threads share one client for thousands of requests, as the name
// lookups do. Run under the sanitizer builds, this is what shows that no
// connection or cache of libcurl is used by two threads at once.
TEST_F(HttpClientTest, EightThreadsShareOneClientForThousandsOfRequests) {
  constexpr int kThreads = 8;
  constexpr int kRequestsPerThread = 300;
  const HttpClient shared = client();
  std::atomic<int> answered{0};
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRequestsPerThread; ++i) {
        const std::string path = (i + t) % 3 == 0 ? "/hop/1" : "/sized/" + std::to_string(100 + t * 10 + i % 7);
        const auto text = fetch_text(shared, store_url(path));
        if (text && (path == "/hop/1" ? *text == "arrived" : text->size() == 100u + t * 10 + i % 7)) {
          ++answered;
        } else {
          ++failed;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(answered.load(), kThreads * kRequestsPerThread);
}

TEST_F(HttpClientTest, CertificateForAnotherNameFails) {
  LocalHttpsServer other(*ca_, {"other.example"});
  other.routes().Get("/text", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("should not be read", "text/plain");
  });
  other.start();
  HttpClient redirected({}, CurlNetSettings(ca_->pem(), {other.connect_to_entry(kStoreHost)}));
  const auto text = fetch_text(redirected, store_url("/text"));
  ASSERT_FALSE(text);
  EXPECT_THAT(text.error(), HasSubstr(kStoreHost));
  EXPECT_EQ(other.request_count(), 0u);
}

TEST_F(HttpClientTest, UntrustedRootFails) {
  HttpClient without_test_root({}, CurlNetSettings("", {server_->connect_to_entry(kStoreHost)}));
  EXPECT_FALSE(fetch_text(without_test_root, store_url("/text")));
  EXPECT_EQ(server_->request_count(), 0u);
}

TEST_F(HttpClientTest, EightThreadsShareOneClient) {
  const HttpClient shared = client();
  std::atomic<int> successes{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i) {
        if (fetch_text(shared, store_url("/hop/0"))) ++successes;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(successes.load(), 40);
}

TEST_F(HttpClientTest, TinyproxyCarriesRequestsWithConnect) {
  if (const auto reason = nettest::proxies_unavailable()) GTEST_SKIP() << *reason;
  nettest::TinyProxy proxy;
  HttpClientSettings settings;
  settings.proxy = parse_proxy_address(proxy.address());
  const auto text = fetch_text(client(settings), store_url("/text"));
  ASSERT_TRUE(text) << text.error();
  EXPECT_THAT(proxy.log(), HasSubstr("CONNECT"));
  EXPECT_EQ(server_->requests().at(0).host, kStoreHost);
}

TEST_F(HttpClientTest, MicrosocksCarriesRequestsWithCredentials) {
  if (const auto reason = nettest::proxies_unavailable()) GTEST_SKIP() << *reason;
  nettest::MicroSocks proxy("zf", "secret");
  HttpClientSettings settings;
  settings.proxy = parse_proxy_address(proxy.address());
  ASSERT_TRUE(settings.proxy->user);
  const auto text = fetch_text(client(settings), store_url("/text"));
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(server_->request_count(), 1u);
}

TEST_F(HttpClientTest, MicrosocksRefusesWrongCredentials) {
  if (const auto reason = nettest::proxies_unavailable()) GTEST_SKIP() << *reason;
  nettest::MicroSocks proxy("zf", "secret");
  HttpClientSettings settings;
  settings.proxy = parse_proxy_address("socks5://zf:wrong@127.0.0.1:" + std::to_string(proxy.port()));
  EXPECT_FALSE(fetch_text(client(settings), store_url("/text")));
  EXPECT_EQ(server_->request_count(), 0u);
}

TEST_F(HttpClientTest, DiscoveredProxyFromEnvironmentIsUsed) {
  if (const auto reason = nettest::proxies_unavailable()) GTEST_SKIP() << *reason;
  nettest::TinyProxy proxy;
  nettest::ScopedEnv https_proxy("HTTPS_PROXY", "  " + proxy.address() + "  ");
  const auto text = fetch_text(client(shared_client_settings()), store_url("/text"));
  ASSERT_TRUE(text) << text.error();
  EXPECT_THAT(proxy.log(), HasSubstr("CONNECT"));
}

TEST_F(HttpClientTest, ClientWithoutProxyIgnoresProxyVariables) {
  // A proxy variable pointing at a closed port would break the request if
  // libcurl read it on its own.
  const std::string dead = "http://127.0.0.1:" + std::to_string(nettest::free_loopback_port());
  nettest::ScopedEnv upper("HTTPS_PROXY", dead);
  nettest::ScopedEnv lower("https_proxy", dead);
  nettest::ScopedEnv all("ALL_PROXY", dead);
  HttpClientSettings direct;
  EXPECT_TRUE(fetch_text(client(direct), store_url("/text")));
}

TEST_F(HttpClientTest, EnvironmentSettingsRedirectAndTrust) {
  nettest::TempDir dir;
  nettest::ScopedEnv ca_file("ZF_NET_CA_FILE", ca_->write_pem(dir.path()).string());
  nettest::ScopedEnv connect_to("ZF_NET_CONNECT_TO", " , " + server_->connect_to_entry(kStoreHost) + " ,");
  HttpClient from_environment(HttpClientSettings{});
  const auto text = fetch_text(from_environment, store_url("/text"));
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(server_->requests().at(0).host, kStoreHost);
}

TEST(HttpClientSettingsTest, SharedSettings) {
  nettest::ScopedNoProxyEnv no_proxy;
  const auto shared = shared_client_settings();
  EXPECT_EQ(shared.connect_timeout, std::chrono::seconds(5));
  EXPECT_EQ(shared.stall_limit, std::chrono::seconds(10));
  EXPECT_EQ(shared.deadline, std::chrono::seconds(20));
  EXPECT_FALSE(shared.proxy);
  nettest::ScopedEnv proxy("HTTPS_PROXY", "socks5://127.0.0.1:1080");
  EXPECT_TRUE(shared_client_settings().proxy);
}

TEST(HttpClientSettingsTest, SplitsConnectToList) {
  EXPECT_THAT(split_connect_to("a:443:127.0.0.1:1, b:443:127.0.0.1:2,,  "),
              ::testing::ElementsAre("a:443:127.0.0.1:1", "b:443:127.0.0.1:2"));
  EXPECT_TRUE(split_connect_to("").empty());
}

TEST(HttpClientSettingsTest, BuiltInRootsAreThePublicSet) {
  const auto roots = builtin_root_certificates();
  EXPECT_THAT(std::string(roots.substr(0, 200)), HasSubstr("-----BEGIN CERTIFICATE-----"));
  EXPECT_GT(roots.size(), 100'000u);
}

}  // namespace
}  // namespace zf::net
