#include "desktop/src/server/api_server.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "core/platforms/lutris_library.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/env.hpp"
#include "core/util/json.hpp"
#include "desktop/src/lib/dispatcher.hpp"
#include "desktop/src/lib/launcher_cover_route.hpp"
#include "desktop/src/server/api_routes.hpp"

namespace zf {
namespace {

constexpr const char* kToken = "test-token-1";

// One server on a free port for the whole suite, with the fixture Steam root.
class ApiServerTest : public ::testing::Test {
 protected:
  // The Steam variables are set before the server exists, so the server and direct() read the same
  // fixture root. bind() has to finish before the thread starts, because the tests need the port
  // it returns, and run() then keeps the thread busy until stop().
  static void SetUpTestSuite() {
    zf::set_env_var("STEAM_ROOT", ZF_TESTDATA_DIR "/steam_root");
    zf::set_env_var("STEAM_PATH", std::nullopt);
    server_ = new ApiServer(ApiServerOptions{0, kToken});
    auto port = server_->bind();
    ASSERT_TRUE(port) << port.error();
    port_ = *port;
    thread_ = new std::thread([] { server_->run(); });
  }

  // The order matters: stop() lets run() return, join() waits for that, and only then may the
  // server be deleted, since the thread uses it until the end.
  static void TearDownTestSuite() {
    server_->stop();
    thread_->join();
    delete thread_;
    delete server_;
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port_);
    // Some commands ask online sources before they answer, so a slow reply gets up to 120 seconds
    // before it counts as a failure.
    c.set_read_timeout(120, 0);
    return c;
  }

  // A null token sends no Authorization header at all, which is a different case from sending a
  // wrong one. The Result is false when no HTTP answer arrived, so callers check it before reading
  // the status.
  httplib::Result get(const std::string& path, const char* token = kToken) const {
    httplib::Headers headers;
    if (token) headers.emplace("Authorization", std::string("Bearer ") + token);
    return client().Get(path.c_str(), headers);
  }

  // What the dispatcher answers directly for the same request.
  static ApiResponse direct(const std::string& path, const QueryParams& params) {
    // Uses the server's own mapping from path and query to command and arguments, so a comparison
    // covers the HTTP layer and not a second copy of the routing.
    auto call = api_call_for(path, params);
    EXPECT_TRUE(call);
    std::optional<CommandReply> reply;
    DispatchEnvironment env;
    env.log = [](std::string_view) {};
    // The reply is read as soon as dispatch_command returns, so this helper only suits commands
    // that have called back by then.
    dispatch_command(call->command, call->args, [&reply](CommandReply r) { reply = std::move(r); }, env);
    EXPECT_TRUE(reply);
    return api_response_of(*reply);
  }

  // Static because GoogleTest builds a new fixture object for each test while the server has to
  // outlive them all.
  static inline ApiServer* server_ = nullptr;
  static inline std::thread* thread_ = nullptr;
  static inline int port_ = 0;
};

TEST_F(ApiServerTest, AnswersEveryPathLikeTheDispatcher) {
  // The target is what goes over the wire, still percent-encoded; path and params are what the
  // server should make of it. For example, "ids=1%2Cx" has to arrive as ids = "1,x".
  struct Case {
    const char* target;
    const char* path;
    QueryParams params;
  };
  const std::string import_file = ZF_TESTDATA_DIR "/imports/empty_list.json";
  const Case cases[] = {
      {"/v1/core", "/v1/core", {}},
      {"/v1/steam/root", "/v1/steam/root", {}},
      {"/v1/steam/library", "/v1/steam/library", {}},
      {"/v1/steam/collections", "/v1/steam/collections", {}},
      {"/v1/steam/achievements/overview", "/v1/steam/achievements/overview", {}},
      {"/v1/steam/achievements?appid=0", "/v1/steam/achievements", {{"appid", "0"}}},
      {"/v1/steam/achievements?appid=1.5", "/v1/steam/achievements", {{"appid", "1.5"}}},
      {"/v1/steam/badges?appid=0", "/v1/steam/badges", {{"appid", "0"}}},
      {"/v1/steam/badges", "/v1/steam/badges", {}},
      {"/v1/steam/names?ids=", "/v1/steam/names", {{"ids", ""}}},
      {"/v1/steam/names?ids=1%2Cx", "/v1/steam/names", {{"ids", "1,x"}}},
  };
  for (const auto& row : cases) {
    auto res = get(row.target);
    ASSERT_TRUE(res) << row.target;
    // Both sides run the same command, so a change in a command's own answer passes here. The
    // tests below that spell out a body are the ones that notice it.
    const ApiResponse expected = direct(row.path, row.params);
    EXPECT_EQ(res->status, expected.status) << row.target;
    EXPECT_EQ(res->body, expected.body) << row.target;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json") << row.target;
  }
}

TEST_F(ApiServerTest, AchievementOverviewReadsTheStatsCache) {
  auto res = get("/v1/steam/achievements/overview");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // Compared as text, so key order and spacing count too. The numbers add up: 102 unlocked + 18
  // locked + 0 unknown = 120 total.
  EXPECT_EQ(res->body,
            R"({"apps":[{"appid":322170,"total":120,"unlocked":102,"locked":18,"unknown":0,"lastUnlockAt":1706249167}],)"
            R"("unreadable":0})");
}

TEST_F(ApiServerTest, CoreInfoAnswersItsConstants) {
  auto res = get("/v1/core");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // Version and stage are written out, so raising either one means changing this line as well.
  EXPECT_EQ(res->body, R"({"version":"0.1.0","stage":"S1"})");
}

TEST_F(ApiServerTest, PlatformPathsReachTheirCommands) {
  // Online sources may answer differently from one call to the next, so only
  // the shape is compared here.
  const std::string paths = httplib::detail::encode_query_param(ZF_TESTDATA_DIR "/imports/empty_list.json");
  // The elements are spelled as std::string because a braced list in a range-for needs one common
  // type. The file path is percent-encoded so that its characters cannot be read as part of the
  // query.
  for (const std::string& target : {std::string("/v1/platforms"), std::string("/v1/platforms?gog="),
                                   "/v1/platforms/import?paths=" + paths}) {
    auto res = get(target);
    ASSERT_TRUE(res) << target;
    // With exceptions off, a body that is not JSON becomes a discarded value, which is neither
    // array nor object and so fails the checks below instead of throwing.
    const Json body = Json::parse(res->body, nullptr, false);
    if (res->status == 200) {
      EXPECT_TRUE(body.is_array()) << target << " " << res->body;
    } else {
      ASSERT_TRUE(body.is_object()) << target;
      EXPECT_TRUE(body["error"].is_string() && body["detail"].is_string()) << res->body;
    }
  }
  auto missing = get("/v1/platforms/import");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 400);
  EXPECT_NE(missing->body.find("missing required key paths"), std::string::npos) << missing->body;
}

TEST_F(ApiServerTest, RefusesMissingOrWrongTokens) {
  // Null sends no header. The last two are the real token with one character missing and one
  // added, which a comparison by prefix would let through.
  for (const char* token : {static_cast<const char*>(nullptr), "zf-dev-token", "test-token-", "test-token-12"}) {
    auto res = get("/v1/core", token);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401) << (token ? token : "(none)");
    const Json body = Json::parse(res->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << res->body;
    EXPECT_EQ(body["error"], "unauthorized");
    EXPECT_TRUE(body["detail"].is_string());
  }
}

TEST_F(ApiServerTest, RefusesForeignHostHeaders) {
  for (const std::string& host : {std::string("evil.example"), "evil.example:" + std::to_string(port_),
                                 std::string("127.0.0.1"), std::string("127.0.0.1:1")}) {
    // The token is the right one, so a 403 can only come from the Host check.
    httplib::Headers headers{{"Host", host}, {"Authorization", std::string("Bearer ") + kToken}};
    // The page at "/" needs no token, yet it has to refuse a foreign Host just as the API does.
    for (const char* path : {"/v1/core", "/"}) {
      auto res = client().Get(path, headers);
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 403) << host << " " << path;
      EXPECT_NE(res->body.find("\"error\":\"forbidden_host\""), std::string::npos);
    }
  }
  httplib::Headers localhost{{"Host", "localhost:" + std::to_string(port_)},
                             {"Authorization", std::string("Bearer ") + kToken}};
  auto res = client().Get("/v1/core", localhost);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(ApiServerTest, GrantsNoCrossOriginPermission) {
  httplib::Headers headers{{"Origin", "https://evil.example"}, {"Authorization", std::string("Bearer ") + kToken}};
  // The status is left open here. What counts is the missing header, without which a browser keeps
  // the answer from a page of another origin.
  auto res = client().Get("/v1/core", headers);
  ASSERT_TRUE(res);
  EXPECT_FALSE(res->has_header("Access-Control-Allow-Origin"));
  httplib::Headers preflight{{"Origin", "https://evil.example"}, {"Access-Control-Request-Method", "GET"},
                             {"Access-Control-Request-Headers", "authorization"}};
  // Browsers send a preflight without the token. If it succeeded with these headers granted, a
  // foreign page could go on to send an Authorization header of its own.
  auto options = client().Options("/v1/core", preflight);
  ASSERT_TRUE(options);
  EXPECT_NE(options->status, 200);
  EXPECT_NE(options->status, 204);
  EXPECT_FALSE(options->has_header("Access-Control-Allow-Origin"));
  EXPECT_FALSE(options->has_header("Access-Control-Allow-Headers"));
}

TEST_F(ApiServerTest, UnknownApiPathIsA404WithAnErrorBody) {
  auto res = get("/v1/nothing");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
  const Json body = Json::parse(res->body, nullptr, false);
  EXPECT_EQ(body["error"], "not_found");
}

TEST_F(ApiServerTest, OnlyGetReachesTheApi) {
  httplib::Headers headers{{"Authorization", std::string("Bearer ") + kToken}};
  // Token, path and body are all acceptable, which leaves the method as the only reason to refuse.
  auto res = client().Post("/v1/core", headers, "{}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 405);
}

TEST_F(ApiServerTest, LaunchIsNoLongerAGetRoute) {
  // launch_game runs only as POST /v1/commands/launch_game; its old GET
  // route answers like any method a command does not take, and starts
  // nothing.
  for (const char* target : {"/v1/launch?appid=570&action=store", "/v1/launch"}) {
    auto res = get(target);
    ASSERT_TRUE(res) << target;
    EXPECT_EQ(res->status, 405) << target;
    const Json body = Json::parse(res->body, nullptr, false);
    EXPECT_EQ(body["error"], "method_not_allowed") << target;
  }
  auto without_token = get("/v1/launch?appid=570&action=store", nullptr);
  ASSERT_TRUE(without_token);
  EXPECT_EQ(without_token->status, 401);
}

TEST_F(ApiServerTest, OpenUrlCodeBuysTheTokenOnce) {
  const std::string url = server_->open_url();
  const std::string prefix = "http://127.0.0.1:" + std::to_string(port_) + "/#code=";
  ASSERT_TRUE(url.starts_with(prefix)) << url;
  const std::string body = R"({"code":")" + url.substr(prefix.size()) + R"("})";

  auto wrong_method = client().Get("/v1/session");
  ASSERT_TRUE(wrong_method);
  EXPECT_EQ(wrong_method->status, 405);

  const httplib::Headers own_origin{{"Origin", "http://127.0.0.1:" + std::to_string(port_)}};
  auto without_origin = client().Post("/v1/session", body, "application/json");
  ASSERT_TRUE(without_origin);
  EXPECT_EQ(without_origin->status, 403);

  auto first = client().Post("/v1/session", own_origin, body, "application/json");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(first->body, std::string(R"({"token":")") + kToken + R"("})");
  EXPECT_EQ(first->get_header_value("Cache-Control"), "no-store");
  EXPECT_FALSE(first->has_header("Access-Control-Allow-Origin"));

  auto again = client().Post("/v1/session", own_origin, body, "application/json");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 403);
  EXPECT_NE(again->body.find("\"error\":\"invalid_code\""), std::string::npos) << again->body;

  auto oversized = client().Post("/v1/session", std::string(8192, ' '), "application/json");
  ASSERT_TRUE(oversized);
  EXPECT_EQ(oversized->status, 413);
}

TEST_F(ApiServerTest, FormFromTheForwardingPageBuysTheTokenOnceWithoutAnAddress) {
  const std::string url = server_->open_url();
  const std::string prefix = "http://127.0.0.1:" + std::to_string(port_) + "/#code=";
  ASSERT_TRUE(url.starts_with(prefix)) << url;
  const std::string body = "code=" + url.substr(prefix.size());
  constexpr const char* kForm = "application/x-www-form-urlencoded";
  const httplib::Headers file_page{{"Origin", "null"}};

  // Refusals spend nothing: the code still buys the token afterwards.
  struct Refusal {
    const char* name;
    httplib::Headers headers;
    std::string body;
    const char* content_type;
    int status;
  };
  const Refusal refusals[] = {
      {"foreign origin", {{"Origin", "http://example.com"}}, body, kForm, 403},
      {"no origin", {}, body, kForm, 403},
      {"json body", file_page, R"({"code":")" + url.substr(prefix.size()) + R"("})", "application/json", 415},
      {"plain text", file_page, body, "text/plain", 415},
      {"no code field", file_page, "other=1", kForm, 400},
      {"two codes", file_page, body + "&" + body, kForm, 400},
      {"over-large body", file_page, body + "&pad=" + std::string(5000, 'a'), kForm, 413},
  };
  for (const auto& refusal : refusals) {
    auto res = client().Post("/v1/session/open", refusal.headers, refusal.body, refusal.content_type);
    ASSERT_TRUE(res) << refusal.name;
    EXPECT_EQ(res->status, refusal.status) << refusal.name;
    EXPECT_EQ(res->body.find(kToken), std::string::npos) << refusal.name;
  }
  auto wrong_method = client().Get("/v1/session/open");
  ASSERT_TRUE(wrong_method);
  EXPECT_EQ(wrong_method->status, 405);

  auto first = client().Post("/v1/session/open", file_page, body, kForm);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(first->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(first->get_header_value("Cache-Control"), "no-store");
  EXPECT_EQ(first->get_header_value("Referrer-Policy"), "no-referrer");
  EXPECT_NE(first->body.find(fmt::format("sessionStorage.setItem(\"{}\",\"{}\")", kSessionTokenKey, kToken)),
            std::string::npos)
      << first->body;
  EXPECT_NE(first->body.find("location.replace(\"/\")"), std::string::npos) << first->body;
  // The one inline script runs by its nonce, and nothing else does.
  const std::string policy = first->get_header_value("Content-Security-Policy");
  const auto nonce_at = policy.find("'nonce-");
  ASSERT_NE(nonce_at, std::string::npos) << policy;
  const std::string nonce = policy.substr(nonce_at + 7, policy.find('\'', nonce_at + 7) - nonce_at - 7);
  EXPECT_NE(first->body.find("<script nonce=\"" + nonce + "\">"), std::string::npos) << first->body;
  EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;

  // Spent: the same page without a token, which then shows the tab's
  // "no session" advice.
  auto again = client().Post("/v1/session/open", file_page, body, kForm);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 403);
  EXPECT_EQ(again->body.find("sessionStorage"), std::string::npos) << again->body;
  EXPECT_NE(again->body.find("location.replace(\"/\")"), std::string::npos) << again->body;

  // The server's own page may post the form too.
  const std::string second = server_->open_url().substr(prefix.size());
  auto own = client().Post("/v1/session/open", {{"Origin", "http://127.0.0.1:" + std::to_string(port_)}},
                           "code=" + second, kForm);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->status, 200);
}

// The page (and its end-to-end harness) looks for the token under the key the
// answer to the form writes.
TEST(SessionTokenKey, IsTheOneThePageReads) {
  static const std::regex kDeclaration(R"re(^(export )?const SESSION_TOKEN_KEY = "([^"]*)";)re");
  for (const char* file : {"ui/src/api/session.ts", "ui/e2e/harness.mjs"}) {
    std::ifstream in(std::filesystem::path(ZF_SOURCE_DIR) / file);
    ASSERT_TRUE(in) << file;
    std::optional<std::string> key;
    for (std::string line; std::getline(in, line);) {
      if (std::smatch match; std::regex_match(line, match, kDeclaration)) key = match[2];
    }
    EXPECT_EQ(key, std::string(kSessionTokenKey)) << file << " names another key";
  }
}

TEST_F(ApiServerTest, AnswersThePagesPostedCommandsBehindItsChecks) {
  const httplib::Headers bearer{{"Authorization", std::string("Bearer ") + kToken}};
  struct Case {
    const char* name;
    const char* path;
    httplib::Headers headers;
    int status;
    const char* answer;
  };
  const Case cases[] = {
      {"command", "/v1/commands/core_info", bearer, 200, R"({"version":"0.1.0","stage":"S1"})"},
      {"without token", "/v1/commands/core_info", {}, 401, nullptr},
      {"foreign host", "/v1/commands/core_info", {{"Host", "example.org"}, {"Authorization", std::string("Bearer ") + kToken}}, 403, nullptr},
      {"unknown command", "/v1/commands/nope", bearer, 404, R"("Command nope not found")"},
      {"no updates under serve", "/v1/commands/install_update", bearer, 404, R"("Command install_update not found")"},
      {"no shell under serve", "/v1/shell/version", bearer, 404, nullptr},
  };
  for (const auto& row : cases) {
    auto response = client().Post(row.path, row.headers, "{}", "application/json");
    ASSERT_TRUE(response) << row.name;
    EXPECT_EQ(response->status, row.status) << row.name << ": " << response->body;
    if (row.answer) EXPECT_EQ(Json::parse(response->body), Json::parse(row.answer)) << row.name;
  }
  auto library = client().Post("/v1/commands/library", bearer, "", "application/json");
  ASSERT_TRUE(library);
  EXPECT_EQ(library->status, 200);
  EXPECT_EQ(library->body, get("/v1/steam/library")->body);
  auto progress = get("/v1/update/progress?after=0");
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->status, 404);
  auto read = get("/v1/commands/core_info");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, 405);
}

TEST_F(ApiServerTest, AnswersUncompressedWhateverTheClientAccepts) {
  httplib::Headers headers{{"Authorization", std::string("Bearer ") + kToken},
                           {"Accept-Encoding", "gzip, deflate, br"}};
  for (const char* path : {"/v1/core", "/"}) {
    auto res = client().Get(path, headers);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_FALSE(res->has_header("Content-Encoding")) << path;
  }
}

TEST_F(ApiServerTest, ServesThePageWithItsPolicyWithoutToken) {
  for (const char* path : {"/", "/index.html", "/library/game/570"}) {
    auto res = client().Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    const std::string policy = res->get_header_value("Content-Security-Policy");
    EXPECT_TRUE(policy.starts_with("default-src 'self'; img-src")) << policy;
    EXPECT_TRUE(policy.ends_with("; frame-ancestors 'none'")) << policy;
    EXPECT_EQ(res->get_header_value("Cross-Origin-Resource-Policy"), "same-origin");
    EXPECT_NE(res->body.find("<html"), std::string::npos);
  }
  auto missing = client().Get("/assets/missing-file.js");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST_F(ApiServerTest, ServesCachedCoversWithoutTokenButWithTheHostCheck) {
  auto res = client().Get("/covers/230410");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
  EXPECT_EQ(res->get_header_value("Cache-Control"), "private, max-age=3600");
  // These three bytes open every JPEG file, so the body is image data and not an error text under
  // an image type.
  EXPECT_TRUE(res->body.starts_with("\xFF\xD8\xFF"));
  const std::string etag = res->get_header_value("ETag");
  ASSERT_FALSE(etag.empty());

  // Sending the ETag back asks whether the copy is still current; 304 with an empty body says that
  // it is.
  auto again = client().Get("/covers/230410", httplib::Headers{{"If-None-Match", etag}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 304);
  EXPECT_TRUE(again->body.empty());

  // A number without a cover, a name that is no number, and an encoded
  // "../../config/loginusers.vdf" that would lead out of the cover folder if it were used as a
  // path. All get the same 404.
  for (const char* path : {"/covers/2519830", "/covers/abc", "/covers/..%2F..%2Fconfig%2Floginusers.vdf"}) {
    auto missing = client().Get(path);
    ASSERT_TRUE(missing) << path;
    EXPECT_EQ(missing->status, 404) << path;
  }
  // The port is right and only the name is foreign, so the refusal comes from the name.
  auto foreign = client().Get("/covers/230410", httplib::Headers{{"Host", "evil.example:" + std::to_string(port_)}});
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
}

TEST_F(ApiServerTest, ScreenshotsAreServedOnlyToThePagesSession) {
  auto listed = client().Post("/v1/commands/screenshots", httplib::Headers{{"Authorization", std::string("Bearer ") + kToken}},
                              R"({"appid":230410})", "application/json");
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->status, 200) << listed->body;
  // The entry whose file leaves the account's folder is not listed; the
  // missing thumbnail is null.
  EXPECT_EQ(Json::parse(listed->body),
            Json::parse(R"([{"file":"/v1/screenshots/230410/0","thumbnail":null,"width":600,"height":900,)"
                        R"("createdAt":"2024-01-01T12:00:00Z","caption":"星际战甲"}])"));

  auto picture = get("/v1/screenshots/230410/0");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");
  EXPECT_EQ(picture->get_header_value("Cache-Control"), "private, no-store");
  EXPECT_TRUE(picture->body.starts_with("\xFF\xD8\xFF"));
  for (const char* path : {"/v1/screenshots/230410/1", "/v1/screenshots/230410/0/thumbnail", "/v1/screenshots/230410/9",
                           "/v1/screenshots/230410/..%2F..%2Fconfig%2Fprivate.jpg", "/v1/screenshots/x/0"}) {
    auto refused = get(path);
    ASSERT_TRUE(refused) << path;
    EXPECT_EQ(refused->status, 404) << path;
  }
  // Without the session's token, from another host or another site: nothing.
  auto without_token = get("/v1/screenshots/230410/0", nullptr);
  ASSERT_TRUE(without_token);
  EXPECT_EQ(without_token->status, 401);
  EXPECT_TRUE(without_token->body.find("\xFF\xD8") == std::string::npos);
  auto foreign = client().Get("/v1/screenshots/230410/0", httplib::Headers{{"Host", "evil.example:" + std::to_string(port_)},
                                                                          {"Authorization", std::string("Bearer ") + kToken}});
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  auto cross_site = client().Get("/v1/screenshots/230410/0", httplib::Headers{{"Sec-Fetch-Site", "cross-site"},
                                                                             {"Authorization", std::string("Bearer ") + kToken}});
  ASSERT_TRUE(cross_site);
  EXPECT_NE(cross_site->status, 200);
}

TEST_F(ApiServerTest, LauncherCoversAreServedOnlyToThePagesSession) {
  zf::testing::TempDir dir;
  zf::testing::write_file(dir / "coverart/doom.jpg", "\xFF\xD8\xFF\xE0 doom");
  platforms::PlatformGame doom;
  doom.media_key = "lutris|2";
  doom.cover_file = platforms::lutris_cover_file(dir / "coverart", "doom.jpg");
  doom.cover_folder = dir / "coverart";
  std::vector<platforms::PlatformGame> games = {doom};
  publish_launcher_covers(games);
  ASSERT_TRUE(games[0].cover_url);

  auto picture = get(*games[0].cover_url);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");
  EXPECT_TRUE(picture->body.starts_with("\xFF\xD8\xFF"));
  auto without_token = get(*games[0].cover_url, nullptr);
  ASSERT_TRUE(without_token);
  EXPECT_EQ(without_token->status, 401);
  EXPECT_EQ(without_token->body.find("\xFF\xD8"), std::string::npos);
  auto cross_site = client().Get(*games[0].cover_url, httplib::Headers{{"Sec-Fetch-Site", "cross-site"},
                                                                       {"Authorization", std::string("Bearer ") + kToken}});
  ASSERT_TRUE(cross_site);
  EXPECT_EQ(cross_site->status, 403);
  auto unknown = get(launcher_cover_address("lutris|3"));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);

  std::vector<platforms::PlatformGame> none;
  publish_launcher_covers(none);
}

TEST_F(ApiServerTest, CoversAnswerOnlyTheirOwnOrigin) {
  struct Case {
    const char* sec_fetch_site;  // nullptr: no header
    int status;
  };
  const Case cases[] = {{nullptr, 200}, {"same-origin", 200}, {"none", 200}, {"cross-site", 403}, {"same-site", 403}};
  for (const auto& row : cases) {
    httplib::Headers headers;
    if (row.sec_fetch_site) headers.emplace("Sec-Fetch-Site", row.sec_fetch_site);
    auto res = client().Get("/covers/230410", headers);
    ASSERT_TRUE(res);
    const std::string name = row.sec_fetch_site ? row.sec_fetch_site : "(none)";
    EXPECT_EQ(res->status, row.status) << name;
    EXPECT_EQ(res->get_header_value("Cross-Origin-Resource-Policy"), "same-origin") << name;
  }
  auto missing = client().Get("/covers/2519830");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->get_header_value("Cross-Origin-Resource-Policy"), "same-origin");
}

}  // namespace
}  // namespace zf
