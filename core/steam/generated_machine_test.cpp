// The generated machines of the test support read back as the generator laid
// them out, through the same readers the commands use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "core/steam/appinfo.hpp"
#include "core/steam/collections.hpp"
#include "core/steam/library.hpp"
#include "core/steam/vdf.hpp"
#include "core/testing/steam_machine.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/utf8.hpp"

namespace zf::steam {
namespace {

// The scan test takes installed apps from every second position and played ones from every third,
// so the highest positions are 78 and 177. Both must stay below apps when these numbers are
// changed.
zf::testing::MachineShape small_shape() {
  zf::testing::MachineShape shape;
  shape.apps = 300;
  shape.library_folders = 3;
  shape.installed = 40;
  shape.played = 60;
  shape.collections = 6;
  shape.account = 4242;
  return shape;
}

TEST(GeneratedMachine, ScanFindsInstalledAndPlayedApps) {
  zf::testing::TempDir dir;
  const auto shape = small_shape();
  const auto paths = zf::testing::generate_steam_machine(dir.path(), shape);
  ASSERT_EQ(paths.libraries.size(), 3u);
  const LibraryScan scan = scan_library(paths.root);

  // The two series overlap at the multiples of 6 from 0 to 78, which is 14 positions, so 40
  // installed and 60 played apps make 86 different ones.
  std::set<std::uint32_t> expected;
  for (std::uint32_t n = 0; n < shape.installed; ++n) expected.insert(zf::testing::machine_appid(n * 2));
  std::size_t installed = 0;
  for (std::uint32_t i = 0; i < shape.played; ++i) expected.insert(zf::testing::machine_appid(i * 3));
  std::set<std::uint32_t> found;
  for (const auto& game : scan.games) {
    found.insert(game.appid);
    EXPECT_TRUE(game.name.has_value()) << game.appid;
    EXPECT_TRUE(game.app_type.has_value()) << game.appid;
    if (game.installed == true) {
      ++installed;
      EXPECT_TRUE(game.install_dir.has_value());
    } else {
      // An app that is not installed can only be listed for having been played, so it must carry a
      // playtime.
      EXPECT_TRUE(game.playtime_minutes.has_value());
    }
  }
  EXPECT_EQ(found, expected);
  // The set comparison hides duplicates and wrong installed flags; this count catches an installed
  // app that is listed twice.
  EXPECT_EQ(installed, shape.installed);
}

TEST(GeneratedMachine, LicencesListOwnedGamesWithTheirFacts) {
  zf::testing::TempDir dir;
  auto shape = small_shape();
  shape.licences = 50;
  shape.licensed_apps = 200;
  const auto paths = zf::testing::generate_steam_machine(dir.path(), shape);
  const LibraryScan scan = scan_library(paths.root);
  EXPECT_EQ(scan.owned.licences, LicenceState::Read);
  EXPECT_EQ(scan.owned.account, kIndividualAccountBase + shape.account);
  std::size_t owned_only = 0, chinese = 0, with_genres = 0;
  for (const auto& game : scan.games) {
    if (game.installed == false && !game.playtime_minutes) {
      ++owned_only;
      EXPECT_EQ(game.steam_owned, true);
      EXPECT_TRUE(ascii_iequals(game.app_type.value_or(""), "game")) << game.appid;
    }
    if (game.chinese_support) ++chinese;
    if (!game.genres.empty()) ++with_genres;
    EXPECT_TRUE(game.release_date.has_value()) << game.appid;
  }
  // About half the 200 licensed apps are games; some of them installed or played.
  EXPECT_GT(owned_only, 30u);
  EXPECT_GT(scan.owned.owned_games, owned_only);
  EXPECT_EQ(with_genres, scan.games.size());
  EXPECT_EQ(chinese, scan.games.size());  // every generated app lists its languages
}

TEST(GeneratedMachine, AnswerWrittenInPiecesIsTheTextOfTheScannedGames) {
  zf::testing::TempDir dir;
  auto shape = small_shape();
  shape.apps = 3000;
  shape.licences = 200;
  shape.licensed_apps = 2000;
  const auto paths = zf::testing::generate_steam_machine(dir.path(), shape);
  std::vector<std::string> pieces;
  write_games_json(read_library(paths.root), [&](std::string_view piece) { pieces.emplace_back(piece); });
  ASSERT_GT(pieces.size(), 2u);
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    EXPECT_GE(pieces[i].size(), kGamesJsonPieceBytes);
    EXPECT_LT(pieces[i].size(), kGamesJsonPieceBytes + 4096);  // one game more at most
  }
  std::string joined;
  for (const auto& piece : pieces) joined += piece;
  EXPECT_EQ(joined, games_json_text(scan_library(paths.root).games));
}

TEST(GeneratedMachine, AppInfoHasEveryAppAndSomeChineseNames) {
  const auto shape = small_shape();
  const AppInfoMap map = parse_app_info(zf::testing::generate_app_info(shape));
  ASSERT_EQ(map.size(), shape.apps);
  std::size_t chinese = 0;
  for (const auto& [appid, entry] : map) chinese += entry.name_zh.has_value() ? 1 : 0;
  // With 300 apps the bounds are 15 and 75, both excluded, so a changed share of Chinese names
  // passes from 16 to 74.
  EXPECT_GT(chinese, shape.apps / 20);
  EXPECT_LT(chinese, shape.apps / 4);
}

// Fails if the generator takes anything from the clock or from unseeded random numbers.
TEST(GeneratedMachine, SameShapeGivesSameBytes) {
  const auto shape = small_shape();
  EXPECT_EQ(zf::testing::generate_app_info(shape), zf::testing::generate_app_info(shape));
  EXPECT_EQ(zf::testing::generate_cloud_storage(5), zf::testing::generate_cloud_storage(5));
}

TEST(GeneratedMachine, CollectionsAndLocalConfigParse) {
  EXPECT_EQ(parse_collections(zf::testing::generate_cloud_storage(20)).size(), 20u);
  // The second argument acts as a least size in bytes, which the next check confirms before the
  // text is parsed.
  const std::string text = zf::testing::generate_local_config(100, 200000);
  EXPECT_GE(text.size(), 200000u);
  EXPECT_TRUE(parse_kv(text).has_value());
}

}  // namespace
}  // namespace zf::steam
