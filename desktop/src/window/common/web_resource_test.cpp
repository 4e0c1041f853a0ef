#include "desktop/src/window/common/web_resource.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "core/util/env.hpp"
#include "desktop/src/page/page_files.hpp"

namespace zf {
namespace {

constexpr std::string_view kPolicy = "default-src 'self'";

// A router whose routes record what reached them, answering 200 "routed",
// and whose cover jobs wait in a list until run.
class ResourceRouterTest : public ::testing::Test {
 protected:
  ResourceRouter router_{std::string(kVirtualHostOrigin), std::string(kPolicy),
                         [this](WebRequest request, std::string target, ResourceRouter::Answer answer) {
                           routed_.push_back({request.method, target, request.body});
                           answer({200, {{"Content-Type", "application/json"}}, "\"routed\""});
                         },
                         [this](std::function<void()> job) { cover_jobs_.push_back(std::move(job)); }};

  std::optional<WebResponse> ask(std::string method, std::string path, std::string body = "", HeaderList headers = {}) {
    std::optional<WebResponse> answer;
    router_.handle({std::move(method), std::string(kVirtualHostOrigin) + path, std::move(headers), std::move(body)},
                   [&answer](WebResponse response) { answer = std::move(response); });
    return answer;
  }

  struct Routed {
    std::string method, target, body;
  };
  std::vector<Routed> routed_;
  std::vector<std::function<void()>> cover_jobs_;
};

TEST_F(ResourceRouterTest, ServesTheEntryDocumentWithThePolicy) {
  const auto response = ask("GET", "/");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(header_value(response->headers, "content-type"), "text/html; charset=utf-8");
  EXPECT_EQ(header_value(response->headers, "Content-Security-Policy"), kPolicy);
  EXPECT_EQ(header_value(response->headers, "X-Content-Type-Options"), "nosniff");
  EXPECT_NE(response->body.find("<html"), std::string::npos);
  // The router's own paths (the page's routes) get the entry document too.
  EXPECT_EQ(ask("GET", "/library/game/570?tab=1")->body, response->body);
  EXPECT_TRUE(ask("HEAD", "/")->body.empty());
}

TEST_F(ResourceRouterTest, AnswersUnknownFilesAndOtherMethodsWithThePolicy) {
  struct Case {
    const char* method;
    const char* path;
    int status;
  };
  for (const Case& c : {Case{"GET", "/assets/missing.js", 404}, Case{"GET", "/../secret.txt", 404},
                        Case{"POST", "/index.html", 405}, Case{"PUT", "/", 405}}) {
    const auto response = ask(c.method, c.path);
    ASSERT_TRUE(response) << c.path;
    EXPECT_EQ(response->status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(header_value(response->headers, "Content-Security-Policy"), kPolicy) << c.path;
  }
}

TEST_F(ResourceRouterTest, HandsTheProgramsRoutesWithBodyAndQueryToTheRoutes) {
  const auto command = ask("POST", "/v1/commands/core_info", "{}");
  ASSERT_TRUE(command);
  EXPECT_EQ(command->status, 200);
  EXPECT_EQ(command->body, "\"routed\"");
  EXPECT_EQ(header_value(command->headers, "Content-Security-Policy"), kPolicy);
  ASSERT_TRUE(ask("GET", "/v1/update/progress?after=3"));
  ASSERT_EQ(routed_.size(), 2u);
  EXPECT_EQ(routed_[0].method, "POST");
  EXPECT_EQ(routed_[0].target, "/v1/commands/core_info");
  EXPECT_EQ(routed_[0].body, "{}");
  EXPECT_EQ(routed_[1].target, "/v1/update/progress?after=3");
}

TEST_F(ResourceRouterTest, ReadsCoversOffTheCallingThread) {
  set_env_var("STEAM_ROOT", "/nonexistent-steam-root");
  std::optional<WebResponse> answer;
  router_.handle({"GET", std::string(kVirtualHostOrigin) + "/covers/10", {}, ""},
                 [&answer](WebResponse response) { answer = std::move(response); });
  EXPECT_FALSE(answer);
  ASSERT_EQ(cover_jobs_.size(), 1u);
  cover_jobs_.front()();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 404);
  EXPECT_EQ(header_value(answer->headers, "Content-Security-Policy"), kPolicy);
  set_env_var("STEAM_ROOT", std::nullopt);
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
      {"https://store.steampowered.com/", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(target_on_origin(c.uri, kVirtualHostOrigin), c.target) << c.uri;
}

TEST(WebResource, WritesHeaderBlocksWithoutLineBreaksInside) {
  EXPECT_EQ(header_block({}), "");
  EXPECT_EQ(header_block({{"A", "1"}, {"B", "two\r\nInjected: yes"}}), "A: 1\r\nB: two  Injected: yes");
  EXPECT_EQ(reason_phrase(404), "Not Found");
  EXPECT_EQ(reason_phrase(599), "Unknown");
}

}  // namespace
}  // namespace zf
