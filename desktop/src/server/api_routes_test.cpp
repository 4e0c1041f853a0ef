#include "desktop/src/server/api_routes.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zf {
namespace {

struct RouteCase {
  const char* path;
  QueryParams params;
  const char* command;
  // Must match the output of to_json_text exactly, without spaces and with members in the order
  // api_call_for adds them, so paths comes before gogUsername.
  const char* args;  // JSON text
};

TEST(ApiRoutes, MapsEveryPathToItsCommand) {
  const RouteCase cases[] = {
      {"/v1/core", {}, "core_info", "{}"},
      {"/v1/steam/root", {}, "steam_root", "{}"},
      {"/v1/steam/library", {}, "library", "{}"},
      {"/v1/steam/collections", {}, "collections", "{}"},
      {"/v1/steam/achievements", {{"appid", "570"}}, "game_achievements", R"({"appid":570})"},
      {"/v1/steam/achievements/overview", {{"appid", "570"}}, "achievement_overview", "{}"},
      {"/v1/steam/badges", {{"appid", "730"}}, "game_badges", R"({"appid":730})"},
      {"/v1/steam/badges", {}, "game_badges", "{}"},
      {"/v1/steam/badges", {{"appid", "1.5"}}, "game_badges", R"({"appid":1.5})"},
      {"/v1/steam/badges", {{"appid", "-1"}}, "game_badges", R"({"appid":-1})"},
      {"/v1/steam/badges", {{"appid", "abc"}}, "game_badges", R"({"appid":"abc"})"},
      {"/v1/steam/names", {{"ids", "10,20,30"}}, "steam_names", R"({"ids":[10,20,30]})"},
      {"/v1/steam/names", {{"ids", ""}}, "steam_names", R"({"ids":[]})"},
      {"/v1/steam/names", {{"ids", "10,x"}}, "steam_names", R"({"ids":[10,"x"]})"},
      {"/v1/platforms", {}, "platforms", R"({"gogUsername":null})"},
      {"/v1/platforms", {{"gog", "some user"}}, "platforms", R"({"gogUsername":"some user"})"},
      {"/v1/platforms", {{"notes", "1"}}, "platforms", R"({"gogUsername":null,"withNotes":true})"},
      {"/v1/platforms/import", {{"paths", "a.json\x1f" "b c.json"}}, "import_platforms",
       R"({"paths":["a.json","b c.json"],"gogUsername":null})"},
      {"/v1/platforms/import", {{"paths", "a.json"}, {"gog", "u"}}, "import_platforms",
       R"({"paths":["a.json"],"gogUsername":"u"})"},
      {"/v1/platforms/import", {}, "import_platforms", R"({"gogUsername":null})"},
  };
  for (const auto& row : cases) {
    const auto call = api_call_for(row.path, row.params);
    ASSERT_TRUE(call) << row.path;
    EXPECT_EQ(call->command, row.command) << row.path;
    EXPECT_EQ(to_json_text(call->args), row.args) << row.path;
  }
}

TEST(ApiRoutes, UnknownPathsHaveNoCommand) {
  // Paths match whole and by case: a trailing slash, a capital letter or a bare prefix such as
  // /v1/steam finds nothing.
  for (const char* path : {"/v1/", "/v1/Core", "/v1/core/", "/v1/update/check", "/v1/steam", "/core"}) {
    EXPECT_FALSE(api_call_for(path, {})) << path;
  }
}

TEST(ApiRoutes, LaunchingAGameHasNoGetRoute) {
  // A state change on GET would let any page that can make the browser load
  // an address start games; the path stays known so that it answers 405.
  EXPECT_FALSE(api_call_for("/v1/launch", {{"appid", "570"}, {"action", "play"}}));
  ASSERT_TRUE(api_route_gone("/v1/launch"));
  EXPECT_EQ(*api_route_gone("/v1/launch"), "launch_game");
  for (const char* path : {"/v1/core", "/v1/nothing", "", "/v1/launch/"}) EXPECT_FALSE(api_route_gone(path)) << path;
}

TEST(ApiRoutes, AnswersMapToStatusAndErrorBody) {
  // A successful reply passes through unchanged, without being parsed.
  const ApiResponse ok = api_response_of({ReplyKind::Success, R"({"version":"0.1.0","stage":"S1"})"});
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, R"({"version":"0.1.0","stage":"S1"})");

  const ApiResponse failed = api_response_of({ReplyKind::Failure, R"({"code":"steam_root_not_found","detail":"未找到"})"});
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body, R"({"error":"steam_root_not_found","detail":"未找到"})");

  // Of the failure codes, only invalid is answered with 400.
  const ApiResponse invalid = api_response_of({ReplyKind::Failure, R"({"code":"invalid","detail":"appid 无效"})"});
  EXPECT_EQ(invalid.status, 400);

  // A rejection is plain text, not JSON, so it becomes the detail as it stands, under a fixed
  // code.
  const ApiResponse rejected = api_response_of({ReplyKind::Rejection, "invalid args `appid` for command `game_badges`: x"});
  EXPECT_EQ(rejected.status, 400);
  EXPECT_EQ(rejected.body, R"({"error":"invalid_args","detail":"invalid args `appid` for command `game_badges`: x"})");
}

TEST(ApiRoutes, AcceptsOnlyLoopbackHostHeadersWithThePort) {
  const std::pair<const char*, bool> cases[] = {
      {"127.0.0.1:8787", true},   {"localhost:8787", true},    {"LocalHost:8787", true},
      {"127.0.0.1", false},       {"localhost", false},        {"127.0.0.1:8788", false},
      {"evil.example:8787", false}, {"127.0.0.2:8787", false}, {"localhost.evil:8787", false},
      {"", false},                {":8787", false},            {"[::1]:8787", false},
  };
  for (const auto& [host, allowed] : cases) EXPECT_EQ(host_header_allowed(host, 8787), allowed) << host;
}

TEST(ApiRoutes, OnPort80TheHostMayLeaveOutThePort) {
  const std::pair<const char*, bool> cases[] = {
      {"127.0.0.1", true},  {"localhost", true},       {"LOCALHOST", true},     {"127.0.0.1:80", true},
      {"localhost:80", true}, {"127.0.0.1:8787", false}, {"evil.example", false}, {"", false},
  };
  for (const auto& [host, allowed] : cases) EXPECT_EQ(host_header_allowed(host, 80), allowed) << host;
}

TEST(ApiRoutes, MatchesOnlyTheExactBearerToken) {
  EXPECT_TRUE(bearer_matches("Bearer zf-dev-token", "zf-dev-token"));
  // The token has 12 characters. The header with 11 agrees in every byte it has, so only the
  // length test refuses it. With two spaces, the second one counts as the first byte of the given
  // token.
  for (const char* header : {"", "Bearer", "Bearer ", "bearer zf-dev-token", "Bearer zf-dev-tokenx", "Bearer zf-dev-toke",
                             "Bearer  zf-dev-token", "Basic zf-dev-token", "zf-dev-token"}) {
    EXPECT_FALSE(bearer_matches(header, "zf-dev-token")) << header;
  }
  // Both sides are empty here, so neither length nor bytes differ; the final check on the token
  // alone refuses it.
  EXPECT_FALSE(bearer_matches("Bearer ", "")) << "an empty token never matches";
}

}  // namespace
}  // namespace zf
