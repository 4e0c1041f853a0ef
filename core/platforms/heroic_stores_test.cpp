#include "core/platforms/heroic_stores.hpp"

#include <gtest/gtest.h>

#include "core/platforms/test_support.hpp"

namespace zf::platforms {
namespace {


// The files as Heroic writes them (backend/constants/paths.ts,
// storeManagers/gog/electronStores.ts, nile/constants.ts), reduced to the
// members read plus a few others.
constexpr std::string_view kGogLibrary = R"({"games":[
  {"runner":"gog","app_name":"1207664663","title":"巫师 3：狂猎","art_cover":"https://images.gog.com/c.jpg",
   "art_square":"https://images.gog.com/s.jpg","is_installed":true},
  {"runner":"gog","app_name":"1440164514","title":"Not Installed","art_cover":"","art_square":"https://images.gog.com/q.jpg"},
  {"runner":"gog","app_name":"999","title":"A DLC","is_dlc":true},
  {"runner":"gog","title":"no app name"}]})";
constexpr std::string_view kGogInstalled = R"({"installed":[
  {"platform":"windows","executable":"","install_path":"/games/gog/Witcher 3","install_size":"48.3 GiB",
   "is_dlc":false,"version":"4.04","appName":"1207664663","language":"en-US"},
  {"platform":"linux","install_path":"/games/gog/Other","install_size":123456,"is_dlc":false,"appName":"1500000000"},
  {"platform":"linux","install_path":"/games/gog/DLC","install_size":"1 MB","is_dlc":true,"appName":"999"}]})";
constexpr std::string_view kNileLibrary = R"([
  {"id":"entitlement-1","product":{"id":"amzn1.adg.product.aaaa","title":"Amazon Game","productDetail":{"details":{}}}},
  {"id":"entitlement-2"}])";
constexpr std::string_view kNileInstalled =
    R"([{"id":"amzn1.adg.product.aaaa","version":"v1","path":"/games/amazon/Game","size":2147483648}])";
constexpr std::string_view kTimestamps = R"({
  "1207664663":{"firstPlayed":"2023-01-01T10:00:00.000Z","lastPlayed":"2023-11-14T22:13:20.000Z","totalPlayed":125},
  "amzn1.adg.product.aaaa":{"lastPlayed":"not a time","totalPlayed":"many"}})";

TEST(HeroicStores, GogAndAmazonGamesWithInstallsAndPlayTime) {
  const auto games = heroic_store_games({std::string(kGogLibrary), std::string(kGogInstalled), std::string(kNileLibrary),
                                         std::string(kNileInstalled), std::string(kTimestamps)});
  ASSERT_EQ(games.size(), 4u);
  const PlatformGame& witcher = games[0];
  EXPECT_EQ(witcher.media_key, "gog|1207664663");
  EXPECT_EQ(witcher.title, "巫师 3：狂猎");
  EXPECT_EQ(witcher.cover_url, "https://images.gog.com/c.jpg");
  EXPECT_EQ(witcher.playtime_minutes, 125u);
  EXPECT_EQ(witcher.last_played_at, "2023-11-14T22:13:20Z");
  ASSERT_TRUE(witcher.install);
  EXPECT_EQ(witcher.install->launcher, Launcher::Heroic);
  EXPECT_EQ(witcher.install->runner, HeroicRunner::Gog);
  EXPECT_EQ(witcher.install_dir, std::filesystem::path("/games/gog/Witcher 3"));
  EXPECT_EQ(witcher.size_on_disk, 51861730099u);

  EXPECT_EQ(games[1].media_key, "gog|1440164514");
  EXPECT_EQ(games[1].cover_url, "https://images.gog.com/q.jpg");
  EXPECT_FALSE(games[1].install);
  // Installed but missing from the library cache: still listed, titled later.
  EXPECT_EQ(games[2].media_key, "gog|1500000000");
  EXPECT_EQ(games[2].size_on_disk, 123456u);

  const PlatformGame& amazon = games[3];
  EXPECT_EQ(amazon.media_key, "amazon|amzn1.adg.product.aaaa");
  EXPECT_EQ(amazon.title, "Amazon Game");
  ASSERT_TRUE(amazon.install);
  EXPECT_EQ(amazon.install->runner, HeroicRunner::Nile);
  EXPECT_EQ(amazon.install_dir, std::filesystem::path("/games/amazon/Game"));
  EXPECT_EQ(amazon.size_on_disk, 2147483648u);
  EXPECT_FALSE(amazon.playtime_minutes);
  EXPECT_FALSE(amazon.last_played_at);
}

TEST(HeroicStores, BrokenAndTruncatedFilesGiveNothing) {
  const std::string library(kGogLibrary);
  for (std::size_t cut = 0; cut < library.size(); cut += 7) {
    EXPECT_TRUE(heroic_store_games({library.substr(0, cut), "", "[", "{}", "null"}).empty()) << cut;
  }
  EXPECT_TRUE(heroic_store_games({"[]", R"({"installed":{}})", "{}", R"([1, "x", null])", "[]"}).empty());
}

TEST(HeroicStores, InstallSizeForms) {
  const std::pair<Json, std::optional<std::uint64_t>> cases[] = {
      {1024, 1024},         {"1.5 GiB", 1610612736}, {"700 MB", 734003200}, {"12KB", 12288},
      {"2 TB", 2199023255552}, {"x GB", std::nullopt},  {"3 parsecs", std::nullopt}, {-5, std::nullopt},
      {nullptr, std::nullopt}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(install_size_bytes(value), expected) << value.dump();
}

}  // namespace
}  // namespace zf::platforms
