#include "core/platforms/ubisoft_installs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

#include "core/platforms/collect.hpp"
#include "core/platforms/test_support.hpp"
#include "core/util/path_text.hpp"

namespace zf::platforms {
namespace {

using testing::TempDir;

// A folder of installed games; `folder` makes one and answers its path.
class UbisoftInstalls : public ::testing::Test {
 protected:
  std::filesystem::path folder(std::string_view name) const {
    const std::filesystem::path path = games_.path() / path_from_utf8(name);
    std::filesystem::create_directories(path);
    return path;
  }
  std::filesystem::path missing(std::string_view name) const { return games_.path() / path_from_utf8(name); }

  static std::vector<PlatformGame> read(std::vector<UbisoftInstallEntry> entries) {
    return ubisoft_installs_from_entries(entries);
  }

 private:
  TempDir games_;
};

TEST_F(UbisoftInstalls, EntryGivesAnInstalledUbisoftGameTitledAfterItsFolder) {
  const std::filesystem::path far_cry = folder("Far Cry 5");
  const auto games = read({{"1803", path_to_utf8(far_cry)}});
  ASSERT_EQ(games.size(), 1u);
  const PlatformGame& game = games[0];
  EXPECT_EQ(game.media_key, "ubisoft|1803");
  EXPECT_EQ(game.source, "ubisoft");
  EXPECT_EQ(game.source_id, "1803");
  EXPECT_EQ(game.title, "Far Cry 5");
  EXPECT_EQ(game.owned, true);
  ASSERT_TRUE(game.install);
  EXPECT_EQ(game.install->launcher, Launcher::Ubisoft);
  EXPECT_EQ(game.install->app_name, "1803");
  EXPECT_EQ(game.install_dir, far_cry);
  EXPECT_FALSE(game.size_on_disk);
  EXPECT_FALSE(game.last_played_at);
  EXPECT_EQ(to_json(game)["installedBy"], "ubisoft");
}

// The launcher writes forward slashes and a trailing one; on Windows they
// become backslashes. The test writes the separator this system does not use,
// so that both builds see it replaced.
TEST_F(UbisoftInstalls, EitherSlashAndATrailingOneBecomeTheSystemsFolder) {
  const std::filesystem::path unity = folder("Assassin's Creed Unity");
  std::string text = path_to_utf8(unity);
  const char native = static_cast<char>(std::filesystem::path::preferred_separator);
  std::replace(text.begin(), text.end(), native, native == '/' ? '\\' : '/');
  const auto games = read({{"720", text + (native == '/' ? "\\" : "/")}});
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].install_dir, unity);
  EXPECT_EQ(games[0].title, "Assassin's Creed Unity");
}

TEST_F(UbisoftInstalls, EntriesWithoutAnInstalledGameAreLeftOut) {
  const std::string kept = path_to_utf8(folder("Anno 1800"));
  const auto games = read({
      {"4553", path_to_utf8(missing("Uninstalled"))},  // the key stayed behind
      {"46", ""},                                      // no InstallDir
      {"47", "   "},
      {"Launcher", kept},  // not an install id
      {"12a", kept},
      {"", kept},
      {"4554", kept},
      {"4554", path_to_utf8(folder("Second"))},  // the first of an id wins
  });
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].media_key, "ubisoft|4554");
  EXPECT_EQ(games[0].title, "Anno 1800");
}

TEST_F(UbisoftInstalls, NoLauncherKeyGivesNoRecordsAndNoNote) {
  const std::string_view keys[] = {"SOFTWARE\\Zenfold Test Missing\\Installs"};
  const SourceBatch batch = read_ubisoft_installs_at(keys);
  EXPECT_TRUE(batch.games.empty());
  EXPECT_TRUE(batch.note.empty());
}

// The folder's name is the title the assembly matches against Steam.
TEST_F(UbisoftInstalls, AnInstallMatchesTheSteamGameOfItsFolderName) {
  const std::string text = path_to_utf8(folder("Far Cry 5"));
  PlatformSources sources;
  sources.epic_manifests = [] { return SourceBatch{}; };
  sources.legendary_metadata = [](const std::unordered_set<std::string>&) { return SourceBatch{}; };
  sources.psplus_pool = [](net::RequestDeadline) { return SourceBatch{}; };
  sources.local_launchers = [&text] {
    const UbisoftInstallEntry entries[] = {{"1803", text}};
    SourceBatch batch;
    batch.games = ubisoft_installs_from_entries(entries);
    return std::vector<SourceBatch>{std::move(batch)};
  };
  steam::SteamGame steam_game;
  steam_game.appid = 552520;
  steam_game.name = "Far Cry 5";
  const PlatformCollection result = collect_platform_games({}, std::nullopt, std::nullopt, {steam_game}, {}, sources);
  ASSERT_EQ(result.games.size(), 1u);
  EXPECT_EQ(result.games[0].steam_app_id, 552520u);
  EXPECT_EQ(result.games[0].steam_match, "exact");
  EXPECT_EQ(result.games[0].steam_owned, true);
}

}  // namespace
}  // namespace zf::platforms
