#include "desktop/src/lib/cover_route.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/nettest/scoped_env.hpp"
#include "core/steam/covers.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/env.hpp"
#include "core/util/path_text.hpp"
#include "desktop/src/lib/dispatcher.hpp"

namespace zf {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kJpeg = "\xFF\xD8\xFF\xE0 cover";

std::string header_of(const CoverReply& reply, std::string_view name) {
  for (const auto& [key, value] : reply.headers) {
    if (key == name) return value;
  }
  return "";
}

// A Steam root (marker files included, so that discovery picks it) with one
// cached cover for appid 10.
class CoverRouteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zf::testing::write_file(root() / "steamapps" / "libraryfolders.vdf", "\"libraryfolders\" {}\n");
    zf::testing::write_file(root() / "config" / "config.vdf", "\"InstallConfigStore\" {}\n");
    zf::testing::write_file(root() / "appcache" / "librarycache" / "10_library_600x900.jpg", kJpeg);
    zf::testing::write_file(dir_ / "secret.jpg", kJpeg);
    zf::set_env_var("STEAM_ROOT", zf::path_to_utf8(root()));
    zf::set_env_var("STEAM_PATH", std::nullopt);
  }
  void TearDown() override {
    steam::refresh_cover_index(root());
    zf::set_env_var("STEAM_ROOT", std::nullopt);
  }
  fs::path root() const { return dir_ / "Steam"; }

  zf::testing::TempDir dir_;
};

TEST_F(CoverRouteTest, AnswersTheCachedPictureWithCachingHeaders) {
  const CoverReply reply = cover_reply("/covers/10");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.content_type, "image/jpeg");
  EXPECT_EQ(reply.body, kJpeg);
  EXPECT_EQ(header_of(reply, "Cache-Control"), "private, max-age=3600");
  EXPECT_EQ(header_of(reply, "X-Content-Type-Options"), "nosniff");
  EXPECT_FALSE(header_of(reply, "ETag").empty());
}

TEST_F(CoverRouteTest, MatchingEtagGivesNotModified) {
  const std::string etag = header_of(cover_reply("/covers/10"), "ETag");
  for (const std::string& listed : {etag, "\"other\", " + etag, "W/" + etag, std::string("*")}) {
    const CoverReply reply = cover_reply("/covers/10", listed);
    EXPECT_EQ(reply.status, 304) << listed;
    EXPECT_TRUE(reply.body.empty());
  }
  EXPECT_EQ(cover_reply("/covers/10", "\"other\"").status, 200);
}

TEST_F(CoverRouteTest, EverythingElseIsNotFound) {
  for (const char* path : {"/covers/20", "/covers/", "/covers/abc", "/covers/10/", "/covers/010", "/covers/-10",
                           "/covers/../secret.jpg", "/covers/..%2Fsecret.jpg", "/covers/10.jpg", "/cover/10",
                           "/index.html"}) {
    const CoverReply reply = cover_reply(path);
    EXPECT_EQ(reply.status, 404) << path;
    EXPECT_EQ(header_of(reply, "Cache-Control"), "no-store") << path;
    EXPECT_NE(reply.body, kJpeg) << path;
  }
}

TEST_F(CoverRouteTest, WithoutASteamRootNothingIsServed) {
  zf::set_env_var("STEAM_ROOT", zf::path_to_utf8(dir_ / "nowhere"));
  zf::set_env_var("HOME", zf::path_to_utf8(dir_ / "nowhere"));
  EXPECT_EQ(cover_reply("/covers/10").status, 404);
}

// Two accounts of one machine, 1 logged in last, each with its own grid
// pictures for a Steam app (10) and for the same non-Steam shortcut; the
// settings file is this test's own.
class CoverRouteAccounts : public CoverRouteTest {
 protected:
  static constexpr const char* kShortcut = "4150835771";  // 0xf768ba3b
  CoverRouteAccounts()
      : config_("XDG_CONFIG_HOME", zf::path_to_utf8(dir_ / "config")),
        local_app_data_("LOCALAPPDATA", zf::path_to_utf8(dir_ / "config")) {}
  void SetUp() override {
    CoverRouteTest::SetUp();
    zf::testing::write_file(root() / "config" / "loginusers.vdf",
                            "\"users\" { \"76561197960265729\" { \"MostRecent\" \"1\" \"Timestamp\" \"2\" } "
                            "\"76561197960265730\" { \"Timestamp\" \"1\" } }\n");
    for (const char* account : {"1", "2"}) {
      const fs::path grid = root() / "userdata" / account / "config" / "grid";
      zf::testing::write_file(grid / "10p.jpg", fmt::format("{} app {}", kJpeg, account));
      zf::testing::write_file(grid / fmt::format("{}p.jpg", kShortcut), fmt::format("{} shortcut {}", kJpeg, account));
    }
  }
  // Runs a command as the page does; it must succeed.
  void run(const char* name, const Json& args) {
    std::optional<CommandReply> reply;
    dispatch_command(name, args, [&](CommandReply r) { reply = std::move(r); }, DispatchEnvironment{});
    ASSERT_TRUE(reply && reply->kind == ReplyKind::Success) << name << ": " << (reply ? reply->text : "no reply");
  }

  nettest::ScopedEnv config_, local_app_data_;
};

TEST_F(CoverRouteAccounts, GridPicturesFollowTheChosenAccount) {
  // Each step may change the setting or read the library, then asks for both
  // covers; nothing else refreshes the index between the steps.
  struct Step {
    std::optional<Json> account;  // a change of steamAccount, if any
    bool read_library;
    const char* owner;  // the account whose pictures are expected
  };
  const Step steps[] = {
      {std::nullopt, false, "1"},        {Json("76561197960265730"), false, "2"}, {std::nullopt, true, "2"},
      {Json(nullptr), false, "1"},       {Json("76561197960265730"), true, "2"},  {Json("76561197960265729"), false, "1"},
  };
  for (const auto& step : steps) {
    if (step.account) run("update_settings", Json{{"steamAccount", *step.account}});
    if (step.read_library) run("library", Json::object());
    EXPECT_EQ(cover_reply("/covers/10").body, fmt::format("{} app {}", kJpeg, step.owner)) << step.owner;
    EXPECT_EQ(cover_reply(fmt::format("/covers/{}", kShortcut)).body, fmt::format("{} shortcut {}", kJpeg, step.owner))
        << step.owner;
  }
}

TEST(CoverPath, BelongsToTheRouteByPrefix) {
  EXPECT_TRUE(is_cover_path("/covers/10"));
  EXPECT_TRUE(is_cover_path("/covers/"));
  EXPECT_FALSE(is_cover_path("/covers"));
  EXPECT_FALSE(is_cover_path("/v1/covers/10"));
}

}  // namespace
}  // namespace zf
