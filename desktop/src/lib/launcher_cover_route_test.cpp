#include "desktop/src/lib/launcher_cover_route.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/platforms/lutris_library.hpp"
#include "core/testing/temp_dir.hpp"

namespace zf {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kJpeg = "\xFF\xD8\xFF\xE0 cover";

// A Lutris cover folder with one picture, read through the Lutris reader's
// own check, and the records of the last assembly.
class LauncherCoverRouteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zf::testing::write_file(folder() / "doom.jpg", kJpeg);
    zf::testing::write_file(dir_.path() / "private.jpg", kJpeg);
    zf::testing::write_file(folder() / "notes.jpg", "not a picture");
  }
  void TearDown() override {
    std::vector<platforms::PlatformGame> none;
    publish_launcher_covers(none);
  }

  fs::path folder() const { return dir_.path() / "lutris" / "coverart"; }

  platforms::PlatformGame record(std::string id, const char* cover) const {
    platforms::PlatformGame game;
    game.source = "lutris";
    game.source_id = std::move(id);
    game.media_key = platforms::make_media_key(game.source, game.source_id);
    game.cover_file = platforms::lutris_cover_file(folder(), cover);
    if (game.cover_file) game.cover_folder = folder();
    return game;
  }

  zf::testing::TempDir dir_;
};

TEST_F(LauncherCoverRouteTest, ServesTheCoverTheReaderFound) {
  std::vector<platforms::PlatformGame> games = {record("2", "doom.jpg"), record("3", "missing.jpg")};
  games.push_back(record("4", "doom.jpg"));
  games.back().cover_url = "https://images.example/4.jpg";
  publish_launcher_covers(games);
  EXPECT_EQ(games[0].cover_url, "/v1/launcher-covers/6c75747269737c32");
  EXPECT_EQ(games[1].cover_url, std::nullopt);
  // A store's own cover stays; the route still serves the local one.
  EXPECT_EQ(games[2].cover_url, "https://images.example/4.jpg");

  const LauncherCoverReply reply = launcher_cover_reply(*games[0].cover_url);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.content_type, "image/jpeg");
  EXPECT_EQ(reply.body, kJpeg);
  EXPECT_EQ(reply.headers.front(), (std::pair<std::string, std::string>{"Cache-Control", "private, no-store"}));
  EXPECT_EQ(launcher_cover_reply(launcher_cover_address("lutris|4")).status, 200);
}

TEST_F(LauncherCoverRouteTest, RefusesWhatTheIndexDoesNotHoldOrWhatLeftTheFolder) {
  std::vector<platforms::PlatformGame> games = {record("2", "doom.jpg"), record("5", "notes.jpg")};
  publish_launcher_covers(games);
  for (const std::string& path : {launcher_cover_address("lutris|9"), launcher_cover_address("lutris|5"),
                                  std::string("/v1/launcher-covers/6c75747269737c3"),
                                  std::string("/v1/launcher-covers/6C75747269737C32"),
                                  std::string("/v1/launcher-covers/..%2F..%2Fprivate.jpg"),
                                  std::string("/v1/launcher-covers/"), std::string("/v1/launcher-covers/zz")}) {
    EXPECT_EQ(launcher_cover_reply(path).status, 404) << path;
  }
  // The picture replaced by a link out of the folder after it was indexed
  // (or, where no link can be made, by nothing).
  fs::remove(folder() / "doom.jpg");
  std::error_code no_links;
  fs::create_symlink(dir_.path() / "private.jpg", folder() / "doom.jpg", no_links);
  const LauncherCoverReply moved = launcher_cover_reply(launcher_cover_address("lutris|2"));
  EXPECT_EQ(moved.status, 404);
  EXPECT_EQ(moved.body.find("\xFF\xD8"), std::string::npos);
}

TEST_F(LauncherCoverRouteTest, EachAssemblyReplacesTheIndex) {
  std::vector<platforms::PlatformGame> first = {record("2", "doom.jpg")};
  publish_launcher_covers(first);
  std::vector<platforms::PlatformGame> later = {record("3", "doom.jpg")};
  publish_launcher_covers(later);
  EXPECT_EQ(launcher_cover_reply(launcher_cover_address("lutris|2")).status, 404);
  EXPECT_EQ(launcher_cover_reply(launcher_cover_address("lutris|3")).status, 200);
}

}  // namespace
}  // namespace zf
