#include "desktop/src/routes/app_routes.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace zf {
namespace {

// The routes of one host with small verbs: send a request, read the answer.
class AppRoutesTest : public ::testing::Test {
 protected:
  AppResponse send(AppRoutes& routes, std::string method, std::string path, std::string body = {},
                   std::string query = {}) {
    auto answer = std::make_shared<std::promise<AppResponse>>();
    auto future = answer->get_future();
    routes.handle(AppRequest{std::move(method), std::move(path), std::move(query), {}, std::move(body), {}},
                  [answer](AppResponse response) { answer->set_value(std::move(response)); });
    EXPECT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    return future.get();
  }

  static AppRoutesOptions window_options() {
    AppRoutesOptions options;
    options.content_security_policy = "default-src 'self'";
    options.app_version = "9.8.7-test.1";
    options.dialogs = [](std::string_view op, const Json& request, std::function<void(std::string)> respond) {
      if (op == "confirm") return respond("true");
      if (op == "open_file_dialog") return respond(to_json_text(Json::array({request.value("title", "")})));
      respond("null");
    };
    options.open_url = [](const std::string& url) -> Expected<void, std::string> {
      if (url.find("broken") != std::string::npos) return make_unexpected(std::string("nothing opens it"));
      return {};
    };
    return options;
  }

  static AppRoutesOptions serve_options() {
    AppRoutesOptions options;
    options.content_security_policy = "default-src 'self'";
    options.updates = false;
    return options;
  }
};

struct CommandCase {
  const char* name;
  const char* path;
  const char* body;
  int status;
  const char* answer;  // the whole body, as JSON
};

TEST_F(AppRoutesTest, AnswersCommandsWithTheirResultErrorOrRejection) {
  AppRoutes routes(window_options());
  const CommandCase cases[] = {
      {"result", "/v1/commands/core_info", "{}", 200, R"({"version":"0.1.0","stage":"S1"})"},
      {"empty body", "/v1/commands/core_info", "", 200, R"({"version":"0.1.0","stage":"S1"})"},
      {"unused members", "/v1/commands/core_info", R"({"x":1})", 200, R"({"version":"0.1.0","stage":"S1"})"},
      {"command error", "/v1/commands/game_badges", R"({"appid":0})", 400, R"({"code":"invalid","detail":"appid 无效"})"},
      {"unknown name", "/v1/commands/Core_Info", "{}", 404, R"("Command Core_Info not found")"},
      {"no name", "/v1/commands/", "{}", 404, R"("Command  not found")"},
      {"body not an object", "/v1/commands/core_info", "[1]", 400, R"("request body is not a JSON object")"},
      {"body not JSON", "/v1/commands/core_info", "{", 400, R"("request body is not a JSON object")"},
  };
  for (const auto& row : cases) {
    const AppResponse response = send(routes, "POST", row.path, row.body);
    EXPECT_EQ(response.status, row.status) << row.name;
    EXPECT_EQ(response.content_type, "application/json") << row.name;
    EXPECT_EQ(Json::parse(response.body, nullptr, false), Json::parse(row.answer)) << row.name << ": " << response.body;
  }
}

TEST_F(AppRoutesTest, RejectsUndecodableArgumentsWithTheDispatchersText) {
  AppRoutes routes(window_options());
  for (const char* body : {R"({"appid":1.5})", R"({"appid":-1})", R"({"appid":"570"})", "{}"}) {
    const AppResponse response = send(routes, "POST", "/v1/commands/game_badges", body);
    EXPECT_EQ(response.status, 400) << body;
    const Json answer = Json::parse(response.body);
    ASSERT_TRUE(answer.is_string()) << response.body;
    EXPECT_TRUE(answer.get<std::string>().starts_with("invalid args `appid` for command `game_badges`: ")) << answer;
  }
}

TEST_F(AppRoutesTest, RefusesOtherMethodsAndTooLargeBodies) {
  AppRoutes routes(window_options());
  EXPECT_EQ(send(routes, "GET", "/v1/commands/core_info").status, 405);
  EXPECT_EQ(send(routes, "GET", "/v1/shell/version").status, 405);
  EXPECT_EQ(send(routes, "POST", "/v1/update/progress").status, 405);
  EXPECT_EQ(send(routes, "POST", "/").status, 405);
  const AppResponse large = send(routes, "POST", "/v1/commands/core_info", std::string(kRequestBodyLimit + 1, ' '));
  EXPECT_EQ(large.status, 413);
  EXPECT_EQ(Json::parse(large.body), Json("request body too large"));
}

TEST_F(AppRoutesTest, ServesTheShellOperationsInAWindow) {
  AppRoutes routes(window_options());
  const struct {
    const char* op;
    const char* body;
    int status;
    const char* answer;
  } cases[] = {
      {"version", "", 200, R"("9.8.7-test.1")"},
      {"confirm", R"({"text":"继续？"})", 200, "true"},
      {"message", R"({"text":"好了","kind":"info"})", 200, "null"},
      {"open_file_dialog", R"({"title":"选择导出文件","multiple":true})", 200, R"(["选择导出文件"])"},
      {"open_url", R"({"url":"https://example.org/"})", 200, "null"},
      {"open_url", R"({"url":"https://example.org/broken"})", 400, R"("nothing opens it")"},
      {"open_url", R"j({"url":"javascript:alert(1)"})j", 400, R"("only http:, https:, mailto: and tel: links can be opened")"},
      {"open_url", "{}", 400, R"("open_url needs a url")"},
      {"message", "{}", 400, R"("message needs a text")"},
      {"confirm", R"({"text":1})", 400, R"("confirm needs a text")"},
  };
  for (const auto& row : cases) {
    const AppResponse response = send(routes, "POST", std::string("/v1/shell/") + row.op, row.body);
    EXPECT_EQ(response.status, row.status) << row.op << " " << row.body;
    EXPECT_EQ(Json::parse(response.body), Json::parse(row.answer)) << row.op << " " << row.body;
  }
  EXPECT_EQ(send(routes, "POST", "/v1/shell/print").status, 404);
}

TEST_F(AppRoutesTest, LeavesOutShellOperationsAndUpdatesUnderServe) {
  AppRoutes routes(serve_options());
  const AppResponse shell = send(routes, "POST", "/v1/shell/version");
  EXPECT_EQ(shell.status, 404);
  EXPECT_EQ(Json::parse(shell.body)["error"], "not_found");
  for (const char* command : {"check_update", "install_update"}) {
    const AppResponse response = send(routes, "POST", std::string("/v1/commands/") + command, "{}");
    EXPECT_EQ(response.status, 404) << command;
    EXPECT_EQ(Json::parse(response.body), Json(std::string("Command ") + command + " not found"));
  }
  EXPECT_EQ(send(routes, "GET", "/v1/update/progress", "", "after=0").status, 404);
  EXPECT_EQ(send(routes, "GET", "/v1/unknown").status, 404);
}

TEST_F(AppRoutesTest, AnswersUpdateProgressInAWindow) {
  AppRoutes routes(window_options());
  routes.progress().add(R"({"downloaded":300,"total":1000,"percent":30,"done":false})");
  routes.progress().add(R"({"downloaded":1000,"total":1000,"percent":100,"done":true})");
  const struct {
    const char* query;
    std::size_t events;
  } cases[] = {{"after=0", 2}, {"after=1", 1}, {"after=2", 0}, {"", 2}, {"after=x", 2}, {"a=1&after=1", 1}};
  for (const auto& row : cases) {
    const AppResponse response = send(routes, "GET", "/v1/update/progress", "", row.query);
    ASSERT_EQ(response.status, 200) << row.query;
    const Json answer = Json::parse(response.body);
    EXPECT_EQ(answer["next"], 2) << row.query;
    EXPECT_EQ(answer["running"], false) << row.query;
    EXPECT_EQ(answer["events"].size(), row.events) << row.query;
  }
}

TEST_F(AppRoutesTest, ServesThePageWithItsPolicyAndRefusesUnknownFiles) {
  AppRoutes routes(serve_options());
  for (const char* path : {"/", "/index.html", "/library"}) {
    const AppResponse page = send(routes, "GET", path);
    EXPECT_EQ(page.status, 200) << path;
    EXPECT_EQ(page.content_type, "text/html; charset=utf-8") << path;
    EXPECT_EQ(header_value(page.headers, "content-security-policy"), "default-src 'self'") << path;
    EXPECT_EQ(header_value(page.headers, "X-Content-Type-Options"), "nosniff") << path;
    EXPECT_EQ(header_value(page.headers, "Cache-Control"), "no-cache") << path;
    EXPECT_NE(page.body.find("<html"), std::string::npos) << path;
  }
  EXPECT_EQ(send(routes, "GET", "/missing.js").status, 404);
  EXPECT_EQ(send(routes, "GET", "/../etc/passwd").status, 404);
}

TEST_F(AppRoutesTest, AnswersACoverRequestWithoutASteamRoot) {
  AppRoutes routes(serve_options());
  const AppResponse cover = send(routes, "GET", "/covers/not-a-number");
  EXPECT_EQ(cover.status, 404);
  EXPECT_EQ(header_value(cover.headers, "Cache-Control"), "no-store");
}

}  // namespace
}  // namespace zf
