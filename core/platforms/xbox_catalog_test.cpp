#include "core/platforms/xbox_catalog.hpp"

#include <gtest/gtest.h>

#include "core/platforms/test_support.hpp"

namespace zf::platforms {
namespace {

using testing::TempDir;

TEST(XboxCatalog, ReadsItemsWithTitleAndCoverFallbacks) {
  SourceBatch batch = parse_xbox_catalog(
      R"({"items":[{"id":"A","t":"标题","e":"Title","cv":"c1","cvl":"l1"},)"
      R"({"id":"B","t":"","e":"English","cv":"","cvl":"l2"},)"
      R"({"id":"C","t":"T","cv":"","cvl":""},)"
      R"({"id":"","t":"no id"},{"id":"D","t":"","e":""},"text",)"
      R"({"id":"A","t":"again"},{"id":7,"t":42}]})",
      "index");
  ASSERT_EQ(batch.games.size(), 5u);
  PlatformGame first{"xbox|A", "xbox", "A", "标题", std::nullopt, std::nullopt, "c1"};
  first.second_title = "Title";  // tried against the library after the Chinese title
  EXPECT_EQ(batch.games[0], first);
  EXPECT_EQ(batch.games[1].title, "English");
  EXPECT_EQ(batch.games[1].second_title, "");
  EXPECT_EQ(batch.games[1].cover_url, "l2");
  EXPECT_EQ(batch.games[2].cover_url, std::nullopt);
  EXPECT_EQ(batch.games[3].title, "again");
  EXPECT_EQ(batch.games[4].media_key, "xbox|7");
  EXPECT_EQ(batch.games[4].title, "42");
  EXPECT_EQ(batch.note, "Xbox / Game Pass 公开目录：5 个游戏");
  EXPECT_EQ(batch.note_detail, "index");
  EXPECT_EQ(batch.note_kind, NoteKind::Info);
}

TEST(XboxCatalog, ArrayTopLevelGivesStructureNote) {
  SourceBatch batch = parse_xbox_catalog(R"([{"id":"A","t":"T"}])", "f");
  EXPECT_TRUE(batch.games.empty());
  const std::string no_list = "随应用分发的 Xbox 目录读不出来：里面没有游戏列表，重新安装应用可以修复。";
  EXPECT_EQ(batch.note, no_list);
  EXPECT_EQ(batch.note_detail, "f");
  EXPECT_EQ(batch.note_kind, NoteKind::Warning);
  EXPECT_EQ(parse_xbox_catalog(R"({"items":{}})", "f").note, no_list);
}

TEST(XboxCatalog, InvalidJsonGivesParseNote) {
  SourceBatch batch = parse_xbox_catalog(R"({"items":[)", "f");
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note, "随应用分发的 Xbox 目录读不出来：内容不是合法 JSON，重新安装应用可以修复。");
  EXPECT_EQ(batch.note_detail, "f");
  EXPECT_EQ(batch.note_kind, NoteKind::Warning);
}

TEST(XboxCatalog, MissingFileGivesNothing) {
  TempDir assets;
  SourceBatch batch = read_xbox_catalog(assets.path());
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note, "");
}

TEST(XboxCatalog, ShippedIndexIsWellFormed) {
  const std::filesystem::path assets = std::filesystem::path(ZF_SOURCE_DIR) / "desktop/assets";
  SourceBatch batch = read_xbox_catalog(assets);
  EXPECT_GT(batch.games.size(), 800u);
  EXPECT_EQ(batch.note, "Xbox / Game Pass 公开目录：" + std::to_string(batch.games.size()) + " 个游戏");
  EXPECT_EQ(batch.note_detail, (assets / "xbox-index.json").string());
  for (const auto& game : batch.games) {
    EXPECT_FALSE(game.title.empty()) << game.source_id;
    ASSERT_TRUE(game.cover_url.has_value()) << game.source_id;
    EXPECT_EQ(game.cover_url->rfind("https://store-images.s-microsoft.com/", 0), 0u) << game.source_id;
  }
}

}  // namespace
}  // namespace zf::platforms
