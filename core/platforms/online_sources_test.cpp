// The PlayStation Plus and GOG fetchers against a real HTTPS server on the
// loopback interface; the program's own host names are routed to it.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>

#include "core/net/hosts.hpp"
#include "core/nettest/https_server.hpp"
#include "core/nettest/silent_server.hpp"
#include "core/nettest/test_pki.hpp"
#include "core/platforms/gog_profile.hpp"
#include "core/platforms/psplus_pool.hpp"

namespace zf::platforms {
namespace {

// Matches the data file's path on all three hosts.
constexpr const char* kPsPlusRoute = R"(/.*/data/psplus-games\.json)";
// jsDelivr's form of the path: the repository, its branch after "@", then the file. It is compared
// exactly with the request the server saw.
constexpr const char* kPsPlusPath = "/gh/zenfold-community/psplus-data@main/data/psplus-games.json";
// The app id comes once as the text "+730" and once as the number 570. The first entry's recordId
// gives it the key "psplus|cs"; the second has none, so its app id makes the key.
constexpr const char* kPsPlusBody = R"({"games":[{"steamAppId":"+730","recordId":"cs"},{"steamAppId":570}]})";

// `count` GOG entries with ids starting at `first_id`, and a next link.
std::string gog_page_body(int first_id, int count, bool next) {
  std::string items;
  // The playtime is the entry's index, so a page starts with a playtime of 0 followed by 1, which
  // lets a test tell no playtime from a real one.
  for (int i = 0; i < count; ++i) {
    if (!items.empty()) items += ",";
    items += fmt::format(R"({{"game":{{"id":{},"title":"Game {}"}},"stats":{{"k":{{"playtime":{}}}}}}})",
                         first_id + i, first_id + i, i);
  }
  return fmt::format(R"({{"_embedded":{{"items":[{}]}},"_links":{}}})", items,
                     next ? R"({"next":{"href":"n"}})" : "{}");
}

// Runs one local server under the four host names and keeps the number of a second port that
// refuses connections. A test registers its routes, picks served() or refused() for each host, and
// hands these entries to client(); the fetchers then use their usual addresses while the
// connections stay on this machine. Afterwards the test looks at what the server received.
class OnlineSources : public ::testing::Test {
 protected:
  OnlineSources()
      : server_(ca_, {std::string(hosts::kJsDelivr), std::string(hosts::kJsDelivrFastly),
                      std::string(hosts::kGitHubRaw), std::string(hosts::kGogWeb)}) {}

  void SetUp() override {
    server_.start();
    // A port that was just free and is closed again refuses connections.
    nettest::LocalHttpsServer closed(ca_, {"closed"});
    closed.start();
    closed_port_ = closed.port();
  }

  // curl's connect-to form, host:port:new host:new port: a connection meant for port 443 of `host`
  // goes to the closed local port instead.
  std::string refused(std::string_view host) const { return fmt::format("{}:443:127.0.0.1:{}", host, closed_port_); }
  std::string served(std::string_view host) const { return server_.connect_to_entry(std::string(host)); }

  // The test authority's certificate is passed along so that the client accepts the local server.
  // A host without an entry in `connect_to` is not rerouted, so a test must list the hosts its
  // fetcher may reach.
  std::unique_ptr<net::HttpClient> client(std::vector<std::string> connect_to) const {
    net::HttpClientSettings settings;
    settings.connect_timeout = std::chrono::milliseconds(5000);
    return std::make_unique<net::HttpClient>(settings, net::CurlNetSettings(ca_.pem(), std::move(connect_to)));
  }

  std::unique_ptr<net::HttpClient> gog_client() const { return client({served(hosts::kGogWeb)}); }

  // Host and path of the requests the server received. A refused connection never gets that far
  // and leaves no entry.
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& request : server_.requests()) out.push_back(request.host + request.target);
    return out;
  }

  // Must stay before server_, which is constructed from it: members are initialised in the order
  // of their declaration.
  nettest::TestCertificateAuthority ca_;
  nettest::LocalHttpsServer server_;
  int closed_port_ = 0;
};

TEST_F(OnlineSources, PsPlusFirstAddressRefusedSecondAnswers) {
  server_.routes().Get(kPsPlusRoute, [](const httplib::Request&, httplib::Response& response) {
    response.set_content(kPsPlusBody, "application/json");
  });
  auto http = client({refused(hosts::kJsDelivr), served(hosts::kJsDelivrFastly), served(hosts::kGitHubRaw)});
  SourceBatch batch = fetch_psplus_pool_from(*http, hosts::kPsPlusAddresses);
  ASSERT_EQ(batch.games.size(), 2u);
  EXPECT_EQ(batch.games[0].media_key, "psplus|cs");
  EXPECT_EQ(batch.games[0].steam_app_id, 730u);
  EXPECT_EQ(batch.games[1].media_key, "psplus|570");
  EXPECT_EQ(batch.note, "PS Plus 本月会免：2 个游戏");
  EXPECT_EQ(batch.note_detail, fmt::format("数据来自 {}", hosts::kPsPlusAddresses[1]));
  EXPECT_EQ(batch.note_kind, NoteKind::Info);
  EXPECT_EQ(targets(), std::vector<std::string>{std::string(hosts::kJsDelivrFastly) + kPsPlusPath});
}

TEST_F(OnlineSources, PsPlusBodyThatIsNotJsonEndsTheSearch) {
  server_.routes().Get(kPsPlusRoute, [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html>maintenance</html>", "text/html");
  });
  auto http = client({served(hosts::kJsDelivr), served(hosts::kJsDelivrFastly), served(hosts::kGitHubRaw)});
  SourceBatch batch = fetch_psplus_pool_from(*http, hosts::kPsPlusAddresses);
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note.rfind("PS Plus 会免数据的格式不对，这次没有读到游戏", 0), 0u) << batch.note;
  EXPECT_EQ(batch.note_kind, NoteKind::Warning);
  EXPECT_EQ(server_.request_count(), 1u);
}

TEST_F(OnlineSources, PsPlusErrorStatusTriesTheNextAddress) {
  server_.routes().Get(kPsPlusRoute, [](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("Host") == hosts::kGitHubRaw) {
      response.set_content(kPsPlusBody, "application/json");
    } else {
      response.status = 503;
    }
  });
  auto http = client({served(hosts::kJsDelivr), served(hosts::kJsDelivrFastly), served(hosts::kGitHubRaw)});
  SourceBatch batch = fetch_psplus_pool_from(*http, hosts::kPsPlusAddresses);
  EXPECT_EQ(batch.games.size(), 2u);
  EXPECT_EQ(batch.note, "PS Plus 本月会免：2 个游戏");
  EXPECT_EQ(batch.note_detail, fmt::format("数据来自 {}", hosts::kPsPlusAddresses[2]));
  EXPECT_EQ(server_.request_count(), 3u);
}

TEST_F(OnlineSources, PsPlusAllAddressesFailingGiveTheLastError) {
  auto http = client({refused(hosts::kJsDelivr), refused(hosts::kJsDelivrFastly), refused(hosts::kGitHubRaw)});
  SourceBatch batch = fetch_psplus_pool_from(*http, hosts::kPsPlusAddresses);
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note, "连不上 PS Plus 会免数据。请检查网络连接或代理设置，稍后点「重新拉取」再试。");
  EXPECT_EQ(batch.note_detail.rfind("GET " + std::string(hosts::kPsPlusAddresses[2]) + " 失败：", 0), 0u)
      << batch.note_detail;
  EXPECT_EQ(batch.note_kind, NoteKind::Warning);
}

TEST_F(OnlineSources, PsPlusHostsThatNeverAnswerGiveTheTimeOutNote) {
  nettest::SilentServer silent;
  auto http = client({silent.connect_to_entry(std::string(hosts::kJsDelivr)),
                      silent.connect_to_entry(std::string(hosts::kJsDelivrFastly)),
                      silent.connect_to_entry(std::string(hosts::kGitHubRaw))});
  SourceBatch batch =
      fetch_psplus_pool_from(*http, hosts::kPsPlusAddresses, std::chrono::steady_clock::now() + std::chrono::seconds(1));
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note, "PS Plus 会免数据：在时限内没有应答，这次没有取到。网络慢或被拦截时会这样，稍后点「重新拉取」再试。");
  EXPECT_EQ(batch.note_detail.rfind("GET ", 0), 0u) << batch.note_detail;
  EXPECT_EQ(batch.note_kind, NoteKind::Warning);
  EXPECT_GE(silent.connections(), 1u);
}

TEST_F(OnlineSources, PsPlusAddressChecksComeBeforeRequests) {
  auto http = client({});
  const std::string_view addresses[] = {"https://example.org/data.json", "not a url"};
  SourceBatch batch = fetch_psplus_pool_from(*http, addresses);
  EXPECT_EQ(batch.note, "PS Plus 会免数据：地址不在允许访问的列表里，没有去取。");
  EXPECT_EQ(batch.note_detail, "URL 无法解析：not a url");
  const std::string_view blocked[] = {"https://example.org/data.json"};
  EXPECT_EQ(fetch_psplus_pool_from(*http, blocked).note_detail, "host 不在白名单里：example.org");
}

class GogServer : public OnlineSources {
 protected:
  // Serves pages from `page_body(page number)`.
  void serve(std::function<std::string(int)> page_body) {
    server_.routes().Get(R"(/u/[^/]+/games/stats)",
                         [page_body](const httplib::Request& request, httplib::Response& response) {
                           const int page = std::stoi(request.get_param_value("page"));
                           const std::string body = page_body(page);
                           // An empty body is the tests' way to ask for an error status.
                           if (body.empty()) {
                             response.status = 500;
                           } else {
                             response.set_content(body, "application/json");
                           }
                         });
  }

  // Answers every page with `status` and an HTML body, as the site does for a
  // name it does not know.
  void serve_status(int status) {
    server_.routes().Get(R"(/u/[^/]+/games/stats)", [status](const httplib::Request&, httplib::Response& response) {
      response.status = status;
      response.set_content("<html>not here</html>", "text/html");
    });
  }
};

TEST_F(GogServer, FullPagesWithNextLinkLeadToTheNextPage) {
  serve([](int page) { return gog_page_body(page * 100, page < 3 ? 50 : 10, true); });
  SourceBatch batch = fetch_gog_profile_from(*gog_client(), "someone");
  EXPECT_EQ(batch.games.size(), 110u);
  EXPECT_EQ(batch.games.front().media_key, "gog|100");
  EXPECT_EQ(batch.games.front().playtime_minutes, std::nullopt);
  EXPECT_EQ(batch.games[1].playtime_minutes, 1u);
  EXPECT_EQ(batch.games.back().media_key, "gog|309");
  EXPECT_EQ(batch.note, "GOG 用户「someone」的公开主页：110 个游戏");
  EXPECT_EQ(batch.note_detail, "https://www.gog.com/u/someone/games/stats");
  EXPECT_EQ(batch.note_kind, NoteKind::Info);
  ASSERT_EQ(server_.request_count(), 3u);
  EXPECT_EQ(server_.requests()[2].target, "/u/someone/games/stats?sort=recent_playtime&order=desc&page=3");
}

TEST_F(GogServer, ShortPageEndsPagingEvenWithNextLink) {
  // One entry short of a full page of 50.
  serve([](int page) { return gog_page_body(page * 100, 49, true); });
  SourceBatch batch = fetch_gog_profile_from(*gog_client(), "someone");
  EXPECT_EQ(batch.games.size(), 49u);
  EXPECT_EQ(server_.request_count(), 1u);
}

TEST_F(GogServer, FullPageWithoutNextLinkEndsPaging) {
  // The opposite case: the page is full, but without a next link there is nothing to go on to.
  serve([](int page) { return gog_page_body(page * 100, 50, false); });
  EXPECT_EQ(fetch_gog_profile_from(*gog_client(), "someone").games.size(), 50u);
  EXPECT_EQ(server_.request_count(), 1u);
}

TEST_F(GogServer, FortiethPageIsTheLast) {
  // Each page is full and has a next link, so only the page limit can end this: 40 pages of 50
  // make 2000 records.
  serve([](int page) { return gog_page_body(page * 100, 50, true); });
  SourceBatch batch = fetch_gog_profile_from(*gog_client(), "someone");
  EXPECT_EQ(batch.games.size(), 2000u);
  ASSERT_EQ(server_.request_count(), 40u);
  EXPECT_EQ(server_.requests().back().target, "/u/someone/games/stats?sort=recent_playtime&order=desc&page=40");
}

TEST_F(GogServer, NameWithBlankAndNonAsciiLetterIsEncodedInThePathOnly) {
  serve([](int) { return gog_page_body(1, 1, false); });
  SourceBatch batch = fetch_gog_profile_from(*gog_client(), "Jörg x");
  ASSERT_EQ(server_.request_count(), 1u);
  EXPECT_EQ(server_.requests()[0].target, "/u/J%C3%B6rg%20x/games/stats?sort=recent_playtime&order=desc&page=1");
  EXPECT_EQ(server_.requests()[0].host, "www.gog.com");
  EXPECT_EQ(batch.note, "GOG 用户「Jörg x」的公开主页：1 个游戏");
  EXPECT_EQ(batch.note_detail, "https://www.gog.com/u/Jörg x/games/stats");
}

TEST_F(GogServer, PrivateProfileGivesItsNote) {
  serve([](int) { return std::string(R"({"_links":{},"message":"private"})"); });
  SourceBatch batch = fetch_gog_profile_from(*gog_client(), "hidden");
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note,
            "GOG 用户「hidden」的主页上没有公开的游戏列表：用户名可能不对，或个人资料设为了私有。"
            "请核对用户名，或在 GOG 的隐私设置里把个人资料设为公开，再点「重新拉取」。");
  EXPECT_EQ(batch.note_kind, NoteKind::Warning);
}

TEST_F(GogServer, UnknownNameSaysSoAndWhatToDo) {
  serve_status(404);
  SourceBatch batch = fetch_gog_profile_from(*gog_client(), "nobody");
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note, "GOG 上找不到用户名「nobody」。请核对拼写（就是个人主页地址里 /u/ 后面的那一段），"
                        "改好后点「重新拉取」。");
  EXPECT_EQ(batch.note_detail, "GET " + gog_page_url("nobody", 1) + " 失败：HTTP 404");
  EXPECT_EQ(batch.note_kind, NoteKind::Warning);
  EXPECT_EQ(server_.request_count(), 1u);
}

TEST_F(GogServer, ClosedProfileSaysHowToOpenIt) {
  serve_status(403);
  SourceBatch batch = fetch_gog_profile_from(*gog_client(), "private one");
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note, "GOG 用户「private one」的个人资料没有公开，读不到游戏列表。请在 GOG 的隐私设置里把个人资料设为公开，"
                        "再点「重新拉取」。");
  EXPECT_EQ(batch.note_detail, "GET " + gog_page_url("private one", 1) + " 失败：HTTP 403");
  EXPECT_EQ(batch.note_kind, NoteKind::Warning);
}

TEST_F(GogServer, HostThatNeverAnswersGivesTheTimeOutNote) {
  nettest::SilentServer silent;
  auto http = client({silent.connect_to_entry(std::string(hosts::kGogWeb))});
  SourceBatch batch =
      fetch_gog_profile_from(*http, "someone", std::chrono::steady_clock::now() + std::chrono::milliseconds(800));
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note, "GOG：在时限内没有应答，这次没有取到。网络慢或被拦截时会这样，稍后点「重新拉取」再试。");
  EXPECT_EQ(batch.note_detail.rfind("GET " + gog_page_url("someone", 1) + " 失败：", 0), 0u) << batch.note_detail;
  EXPECT_EQ(batch.note_kind, NoteKind::Warning);
}

TEST_F(GogServer, FirstPageNotJsonGivesItsNote) {
  serve([](int) { return std::string("<html>"); });
  SourceBatch batch = fetch_gog_profile_from(*gog_client(), "someone");
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note, "GOG 返回的不是游戏列表（页面可能改了版，或被网络中间的设备拦下），稍后点「重新拉取」再试。");
  EXPECT_EQ(batch.note_detail, "响应不是合法 JSON");
}

TEST_F(GogServer, FirstPageErrorStatusGivesFailureNote) {
  serve([](int) { return std::string(); });
  SourceBatch batch = fetch_gog_profile_from(*gog_client(), "someone");
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note, "GOG：暂时不可用（服务器回答 500），稍后点「重新拉取」再试。");
  EXPECT_EQ(batch.note_detail, "GET " + gog_page_url("someone", 1) + " 失败：HTTP 500");
}

TEST_F(GogServer, LaterPageFailureKeepsEarlierRecordsAndTheProfileNote) {
  serve([](int page) { return page == 1 ? gog_page_body(100, 50, true) : std::string("<html>"); });
  SourceBatch batch = fetch_gog_profile_from(*gog_client(), "someone");
  EXPECT_EQ(batch.games.size(), 50u);
  EXPECT_EQ(batch.note, "GOG 用户「someone」的公开主页：50 个游戏");
  EXPECT_EQ(server_.request_count(), 2u);
}

TEST_F(GogServer, UnreachableHostGivesFailureNote) {
  SourceBatch batch = fetch_gog_profile_from(*client({refused(hosts::kGogWeb)}), "someone");
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note, "连不上 GOG。请检查网络连接或代理设置，稍后点「重新拉取」再试。");
  EXPECT_EQ(batch.note_detail.rfind("GET ", 0), 0u) << batch.note_detail;
  EXPECT_EQ(batch.note_kind, NoteKind::Warning);
}

}  // namespace
}  // namespace zf::platforms
