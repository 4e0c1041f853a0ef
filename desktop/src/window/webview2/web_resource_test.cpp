#include "desktop/src/window/webview2/web_resource.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

#include "desktop/src/page/page_files.hpp"

namespace zf {
namespace {

constexpr std::string_view kPolicy = "default-src 'self'";

std::string_view header_of(const WebResponse& response, std::string_view name) {
  return header_value(response.headers, name);
}

// The window's router in front of the route table every host shares.
class ResourceRouterTest : public ::testing::Test {
 protected:
  static PageRoutesOptions options() {
    PageRoutesOptions options;
    options.content_security_policy = std::string(kPolicy);
    options.app_version = "9.9.9-test";
    return options;
  }

  WebResponse ask(std::string method, std::string uri, std::string body = "") {
    auto answer = std::make_shared<std::promise<WebResponse>>();
    auto future = answer->get_future();
    router_.handle({std::move(method), std::move(uri), {{"Content-Type", "application/json"}}, std::move(body)},
                   [answer](WebResponse response) { answer->set_value(std::move(response)); });
    EXPECT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    return future.get();
  }
  WebResponse ask_page(std::string method, std::string path, std::string body = "") {
    return ask(std::move(method), std::string(kVirtualHostOrigin) + path, std::move(body));
  }

  PageRoutes routes_{options()};
  ResourceRouter router_{std::string(kVirtualHostOrigin), std::string(kPolicy),
                         [this](PageRequest request, PageResponder respond) { routes_.handle(std::move(request), std::move(respond)); }};
};

TEST_F(ResourceRouterTest, ServesTheEntryDocumentWithThePolicy) {
  const WebResponse document = ask_page("GET", "/");
  EXPECT_EQ(document.status, 200);
  EXPECT_EQ(header_of(document, "content-type"), "text/html; charset=utf-8");
  EXPECT_EQ(header_of(document, "Content-Security-Policy"), kPolicy);
  EXPECT_NE(document.body.find("<html"), std::string::npos);
  // The page's own routes get the entry document too, whatever the query.
  EXPECT_EQ(ask_page("GET", "/library?sort=name#top").body, document.body);
}

TEST_F(ResourceRouterTest, AnswersCommandsProgressAndShellVersionThroughTheRoutes) {
  const WebResponse info = ask_page("POST", "/v1/commands/core_info", "{}");
  EXPECT_EQ(info.status, 200);
  EXPECT_EQ(info.body, R"({"version":"0.1.0","stage":"S1"})");
  EXPECT_EQ(header_of(info, "Content-Type"), "application/json");
  EXPECT_EQ(header_of(info, "Content-Security-Policy"), kPolicy);
  const WebResponse progress = ask_page("GET", "/v1/update/progress?after=0");
  EXPECT_EQ(progress.status, 200);
  EXPECT_NE(progress.body.find("\"next\""), std::string::npos) << progress.body;
  EXPECT_EQ(ask_page("POST", "/v1/commands/Core_Info", "{}").status, 404);
}

TEST_F(ResourceRouterTest, RefusesOtherOriginsAndUnknownFiles) {
  for (const char* uri : {"https://app.zenfold.example.evil/", "https://app.zenfold.example:8443/",
                          "http://app.zenfold.example/", "https://store.steampowered.com/"}) {
    const WebResponse response = ask("GET", uri);
    EXPECT_EQ(response.status, 404) << uri;
    EXPECT_EQ(header_of(response, "Content-Security-Policy"), kPolicy) << uri;
  }
  const WebResponse missing = ask_page("GET", "/assets/missing.js");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(header_of(missing, "Content-Security-Policy"), kPolicy);
}

TEST(WebResource, TakesTargetsOnlyOfItsOwnOrigin) {
  struct Case {
    const char* uri;
    std::optional<std::string> target;
  };
  const Case cases[] = {
      {"https://app.zenfold.example/", "/"},
      {"https://app.zenfold.example", "/"},
      {"HTTPS://APP.Zenfold.Example/a?b=c#d", "/a?b=c"},
      {"https://app.zenfold.example?x=1", "/?x=1"},
      {"https://app.zenfold.example.evil/", std::nullopt},
      {"https://app.zenfold.example:8443/", std::nullopt},
      {"https://user@app.zenfold.example/", std::nullopt},
      {"http://app.zenfold.example/", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(target_on_origin(c.uri, kVirtualHostOrigin), c.target) << c.uri;
}

TEST(WebResource, WritesHeaderBlocksWithoutLineBreaksInside) {
  EXPECT_EQ(header_block({}), "");
  EXPECT_EQ(header_block({{"A", "1"}, {"B", "two\r\nInjected: yes"}}), "A: 1\r\nB: two  Injected: yes");
  EXPECT_EQ(reason_phrase(504), "Gateway Timeout");
  EXPECT_EQ(reason_phrase(599), "Unknown");
}

}  // namespace
}  // namespace zf
