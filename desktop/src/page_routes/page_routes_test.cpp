#include "desktop/src/page_routes/page_routes.hpp"

#include "desktop/src/lib/command_table.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "desktop/src/lib/early_command.hpp"

namespace zf {
namespace {

// The routes of one host with small verbs: send a request, read the answer.
class PageRoutesTest : public ::testing::Test {
 protected:
  std::future<PageResponse> post(PageRoutes& routes, std::string path, std::string body = "{}") {
    auto answer = std::make_shared<std::promise<PageResponse>>();
    auto future = answer->get_future();
    routes.handle(PageRequest{"POST", std::move(path), {}, {}, std::move(body), {}},
                  [answer](PageResponse response) { answer->set_value(std::move(response)); });
    return future;
  }

  PageResponse send(PageRoutes& routes, std::string method, std::string path, std::string body = {},
                   std::string query = {}) {
    auto answer = std::make_shared<std::promise<PageResponse>>();
    auto future = answer->get_future();
    routes.handle(PageRequest{std::move(method), std::move(path), std::move(query), {}, std::move(body), {}},
                  [answer](PageResponse response) { answer->set_value(std::move(response)); });
    EXPECT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    return future.get();
  }

  // A command begun early (early_command.hpp) that answers only once
  // released: the first request for it without arguments waits for it on
  // its lane.
  struct HeldCommand {
    explicit HeldCommand(const char* name)
        : early(std::make_shared<EarlyCommand>(name, [this](Responder respond) {
            ++runs;
            opened.wait();
            respond(CommandReply{ReplyKind::Success, R"("early")"});
          })) {}
    void release() { gate.set_value(); }

    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<int> runs{0};
    std::shared_ptr<EarlyCommand> early;
  };

  static PageResponse ready(std::future<PageResponse>& answer) {
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    return answer.get();
  }

  static PageRoutesOptions window_options() {
    PageRoutesOptions options;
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

  static PageRoutesOptions serve_options() {
    PageRoutesOptions options;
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

TEST_F(PageRoutesTest, AnswersCommandsWithTheirResultErrorOrRejection) {
  PageRoutes routes(window_options());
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
    const PageResponse response = send(routes, "POST", row.path, row.body);
    EXPECT_EQ(response.status, row.status) << row.name;
    EXPECT_EQ(response.content_type, "application/json") << row.name;
    EXPECT_EQ(Json::parse(response.body, nullptr, false), Json::parse(row.answer)) << row.name << ": " << response.body;
  }
}

TEST_F(PageRoutesTest, JoinsANetworkRequestIdenticalToOneStillRunning) {
  HeldCommand held("steam_names");
  PageRoutesOptions options = serve_options();
  options.early_library = held.early;
  PageRoutes routes(options);
  auto first = post(routes, "/v1/commands/steam_names");
  auto joined = post(routes, "/v1/commands/steam_names", "{ }");
  auto other = post(routes, "/v1/commands/steam_names", R"({"ids":[]})");
  held.release();
  // Both got the one answer of the first: the second never ran on its own.
  for (auto* answer : {&first, &joined}) {
    const PageResponse response = ready(*answer);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, R"("early")");
  }
  // Other arguments are another request.
  const PageResponse separate = ready(other);
  EXPECT_EQ(separate.status, 200);
  EXPECT_EQ(separate.body, "{}");
  EXPECT_EQ(held.runs.load(), 1);
}

TEST_F(PageRoutesTest, AnswersTimeoutWhenTheBudgetEndsFirst) {
  HeldCommand held("library");
  PageRoutesOptions options = serve_options();
  options.early_library = held.early;
  options.command_budget = std::chrono::milliseconds(200);
  PageRoutes routes(options);
  auto running = post(routes, "/v1/commands/library");
  auto queued = post(routes, "/v1/commands/core_info");
  for (auto* answer : {&running, &queued}) {
    const PageResponse response = ready(*answer);
    EXPECT_EQ(response.status, 504);
    EXPECT_EQ(Json::parse(response.body)["code"], "timeout") << response.body;
  }
  held.release();
  // A request after the lane came free runs as usual.
  EXPECT_EQ(send(routes, "POST", "/v1/commands/core_info", "{}").status, 200);
}

TEST_F(PageRoutesTest, RejectsUndecodableArgumentsWithTheDispatchersText) {
  PageRoutes routes(window_options());
  for (const char* body : {R"({"appid":1.5})", R"({"appid":-1})", R"({"appid":"570"})", "{}"}) {
    const PageResponse response = send(routes, "POST", "/v1/commands/game_badges", body);
    EXPECT_EQ(response.status, 400) << body;
    const Json answer = Json::parse(response.body);
    ASSERT_TRUE(answer.is_string()) << response.body;
    EXPECT_TRUE(answer.get<std::string>().starts_with("invalid args `appid` for command `game_badges`: ")) << answer;
  }
}

// The windows' and the loopback server's one way in: a million levels (the
// body's limit holds that much when left open) and one level too many are
// refused before anything walks them, for every command alike.
TEST_F(PageRoutesTest, RefusesArgumentsNestedTooDeepForEveryCommand) {
  PageRoutes routes(window_options());
  const std::string million(1'000'000, '[');
  const std::string sixty_five = std::string(64, '[') + std::string(64, ']');
  for (const CommandRow& row : command_table()) {
    const std::string command(row.name);
    for (const std::string* nested : {&million, &sixty_five}) {
      const PageResponse response =
          send(routes, "POST", "/v1/commands/" + command, "{\"a\":1,\"x\":" + *nested + "}");
      EXPECT_EQ(response.status, 400) << command;
      EXPECT_EQ(Json::parse(response.body, nullptr, false),
                Json("invalid args `x` for command `" + command + "`: nested deeper than 64 levels"))
          << command << ": " << response.body.substr(0, 200);
    }
  }
}

TEST_F(PageRoutesTest, RefusesOtherMethodsAndTooLargeBodies) {
  PageRoutes routes(window_options());
  EXPECT_EQ(send(routes, "GET", "/v1/commands/core_info").status, 405);
  EXPECT_EQ(send(routes, "GET", "/v1/shell/version").status, 405);
  EXPECT_EQ(send(routes, "POST", "/v1/update/progress").status, 405);
  EXPECT_EQ(send(routes, "POST", "/").status, 405);
  const PageResponse large = send(routes, "POST", "/v1/commands/core_info", std::string(kRequestBodyLimit + 1, ' '));
  EXPECT_EQ(large.status, 413);
  EXPECT_EQ(Json::parse(large.body), Json("request body too large"));
}

TEST_F(PageRoutesTest, ServesTheShellOperationsInAWindow) {
  PageRoutes routes(window_options());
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
    const PageResponse response = send(routes, "POST", std::string("/v1/shell/") + row.op, row.body);
    EXPECT_EQ(response.status, row.status) << row.op << " " << row.body;
    EXPECT_EQ(Json::parse(response.body), Json::parse(row.answer)) << row.op << " " << row.body;
  }
  EXPECT_EQ(send(routes, "POST", "/v1/shell/print").status, 404);
}

TEST_F(PageRoutesTest, LeavesOutShellOperationsAndUpdatesUnderServe) {
  PageRoutes routes(serve_options());
  const PageResponse shell = send(routes, "POST", "/v1/shell/version");
  EXPECT_EQ(shell.status, 404);
  EXPECT_EQ(Json::parse(shell.body)["error"], "not_found");
  for (const char* command : {"check_update", "install_update"}) {
    const PageResponse response = send(routes, "POST", std::string("/v1/commands/") + command, "{}");
    EXPECT_EQ(response.status, 404) << command;
    EXPECT_EQ(Json::parse(response.body), Json(std::string("Command ") + command + " not found"));
  }
  EXPECT_EQ(send(routes, "GET", "/v1/update/progress", "", "after=0").status, 404);
  EXPECT_EQ(send(routes, "GET", "/v1/unknown").status, 404);
}

TEST_F(PageRoutesTest, ServesOnlyTheSystemFileDialogInTheBrowserMode) {
  std::vector<FileDialogRequest> asked;
  PageRoutesOptions options = serve_options();
  options.file_dialog = [&asked](const FileDialogRequest& request, const std::function<bool()>&) {
    asked.push_back(request);
    if (request.title == "cancel") return FileDialogAnswer{};
    if (request.title == "none") return FileDialogAnswer{FileDialogOutcome::Unavailable, {}, "没有桌面门户"};
    return FileDialogAnswer{FileDialogOutcome::Chosen, {"/home/u/a.json", "/home/u/b c.json"}, {}};
  };
  PageRoutes routes(std::move(options));
  const struct {
    const char* body;
    int status;
    const char* answer;
  } cases[] = {
      {R"({"title":"choose","multiple":true,"filters":[{"name":"平台库导出","extensions":["json"]}]})", 200,
       R"(["/home/u/a.json","/home/u/b c.json"])"},
      {R"({"title":"cancel"})", 200, "null"},
      {R"({"title":"none"})", 503, R"({"error":"dialog_unavailable","detail":"没有桌面门户"})"},
  };
  for (const auto& row : cases) {
    const PageResponse response = send(routes, "POST", "/v1/shell/open_file_dialog", row.body);
    EXPECT_EQ(response.status, row.status) << row.body;
    EXPECT_EQ(Json::parse(response.body), Json::parse(row.answer)) << row.body;
  }
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_TRUE(asked[0].multiple);
  ASSERT_EQ(asked[0].filters.size(), 1u);
  EXPECT_EQ(asked[0].filters[0].name, "平台库导出");
  EXPECT_EQ(asked[0].filters[0].extensions, std::vector<std::string>{"json"});
  EXPECT_FALSE(asked[1].multiple);
  // The window's other operations stay the windows' own.
  for (const char* op : {"version", "message", "confirm", "open_url"}) {
    EXPECT_EQ(send(routes, "POST", std::string("/v1/shell/") + op, R"({"text":"x","url":"https://example.org/"})").status,
              404)
        << op;
  }
  EXPECT_EQ(send(routes, "GET", "/v1/shell/open_file_dialog").status, 405);
  EXPECT_EQ(send(routes, "POST", "/v1/shell/open_file_dialog", "[1]").status, 400);
}

TEST_F(PageRoutesTest, ShowsOneSystemFileDialogAtATime) {
  std::promise<void> shown;
  std::promise<void> closed;
  std::shared_future<void> close = closed.get_future().share();
  PageRoutesOptions options = serve_options();
  options.file_dialog = [&shown, close](const FileDialogRequest&, const std::function<bool()>&) {
    shown.set_value();
    close.wait();
    return FileDialogAnswer{};
  };
  PageRoutes routes(std::move(options));
  auto first = std::async(std::launch::async, [&] { return send(routes, "POST", "/v1/shell/open_file_dialog"); });
  ASSERT_EQ(shown.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const PageResponse second = send(routes, "POST", "/v1/shell/open_file_dialog");
  EXPECT_EQ(second.status, 409);
  EXPECT_EQ(Json::parse(second.body)["error"], "dialog_open");
  closed.set_value();
  EXPECT_EQ(first.get().status, 200);
}

TEST(FileDialogRequest, ReadsThePagesOptionsLeniently) {
  const FileDialogRequest full = file_dialog_request(Json::parse(
      R"({"title":"选","multiple":true,"filters":[{"name":"A","extensions":["json","","*.x","a;b","csv"]},)"
      R"({"name":"B","extensions":[""]},{"extensions":["txt"]},"x",{"name":"C"}]})"));
  EXPECT_EQ(full.title, "选");
  EXPECT_TRUE(full.multiple);
  ASSERT_EQ(full.filters.size(), 2u);
  EXPECT_EQ(full.filters[0].extensions, (std::vector<std::string>{"json", "csv"}));
  EXPECT_EQ(full.filters[1].name, "");
  EXPECT_EQ(full.filters[1].extensions, std::vector<std::string>{"txt"});
  const FileDialogRequest odd = file_dialog_request(Json::parse(R"({"title":1,"multiple":"yes","filters":{}})"));
  EXPECT_EQ(odd.title, "");
  EXPECT_FALSE(odd.multiple);
  EXPECT_FALSE(odd.directory);
  EXPECT_TRUE(odd.filters.empty());
  // A folder: the filters do not apply.
  const FileDialogRequest folder =
      file_dialog_request(Json::parse(R"({"directory":true,"filters":[{"name":"A","extensions":["json"]}]})"));
  EXPECT_TRUE(folder.directory);
  EXPECT_TRUE(folder.filters.empty());
  EXPECT_EQ(file_dialog_answer_json(FileDialogAnswer{FileDialogOutcome::Chosen, {"/a \"b\".json"}, {}}),
            R"(["/a \"b\".json"])");
  EXPECT_EQ(file_dialog_answer_json(FileDialogAnswer{FileDialogOutcome::Unavailable, {}, "x"}), "null");
}

TEST_F(PageRoutesTest, AnswersUpdateProgressInAWindow) {
  PageRoutes routes(window_options());
  routes.progress().add(R"({"downloaded":300,"total":1000,"percent":30,"done":false})");
  routes.progress().add(R"({"downloaded":1000,"total":1000,"percent":100,"done":true})");
  const struct {
    const char* query;
    std::size_t events;
  } cases[] = {{"after=0", 2}, {"after=1", 1}, {"after=2", 0}, {"", 2}, {"after=x", 2}, {"a=1&after=1", 1}};
  for (const auto& row : cases) {
    const PageResponse response = send(routes, "GET", "/v1/update/progress", "", row.query);
    ASSERT_EQ(response.status, 200) << row.query;
    const Json answer = Json::parse(response.body);
    EXPECT_EQ(answer["next"], 2) << row.query;
    EXPECT_EQ(answer["running"], false) << row.query;
    EXPECT_EQ(answer["events"].size(), row.events) << row.query;
  }
}

TEST_F(PageRoutesTest, ServesThePageWithItsPolicyAndRefusesUnknownFiles) {
  PageRoutes routes(serve_options());
  for (const char* path : {"/", "/index.html", "/library"}) {
    const PageResponse page = send(routes, "GET", path);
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

TEST_F(PageRoutesTest, AnswersACoverRequestWithoutASteamRoot) {
  PageRoutes routes(serve_options());
  const PageResponse cover = send(routes, "GET", "/covers/not-a-number");
  EXPECT_EQ(cover.status, 404);
  EXPECT_EQ(header_value(cover.headers, "Cache-Control"), "no-store");
}

}  // namespace
}  // namespace zf
