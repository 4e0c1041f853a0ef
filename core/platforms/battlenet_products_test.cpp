#include "core/platforms/battlenet_products.hpp"

#include <gtest/gtest.h>

#include "core/platforms/launcher_file_writers.hpp"
#include "core/platforms/protobuf_wire.hpp"
#include "core/platforms/test_support.hpp"
#include "core/util/path_text.hpp"

namespace zf::platforms {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using writers::battlenet_install;
using writers::bytes_field;
using writers::varint;
using writers::varint_field;

std::string product_db() {
  return bytes_field(1, battlenet_install("wow", "wow", "C:/Program Files (x86)/World of Warcraft", true)) +
         bytes_field(1, battlenet_install("battle.net", "bna", "C:/Program Files (x86)/Battle.net", true)) +
         bytes_field(1, battlenet_install("agent", "agent", "", true)) +
         bytes_field(1, battlenet_install("prometheus", "pro", "D:/Games/Overwatch", true)) +
         bytes_field(1, battlenet_install("new_game", "zzzz", "D:/Games/New", false)) +
         bytes_field(1, battlenet_install("wow_second", "wow", "D:/wow2", true)) +
         // Fields a newer agent adds to the outer message are skipped.
         bytes_field(2, "active processes") + varint_field(3, 7);
}

TEST(BattlenetProducts, InstalledGamesNamedByTheTableAndTheClientLeftOut) {
  const auto games = battlenet_games_from_product_db(product_db());
  ASSERT_TRUE(games);
  ASSERT_EQ(games->size(), 3u);
  const PlatformGame& wow = (*games)[0];
  EXPECT_EQ(wow.media_key, "battlenet|wow");
  EXPECT_EQ(wow.title, "World of Warcraft");
  ASSERT_TRUE(wow.install);
  EXPECT_EQ(wow.install->launcher, Launcher::Battlenet);
  EXPECT_EQ(wow.install->app_name, "wow");
  EXPECT_EQ(wow.install_dir, path_from_utf8("C:/Program Files (x86)/World of Warcraft"));
  EXPECT_EQ((*games)[1].title, "Overwatch 2");
  EXPECT_EQ((*games)[2].media_key, "battlenet|zzzz");
  EXPECT_EQ((*games)[2].title, "zzzz");
  EXPECT_FALSE((*games)[2].install);
  EXPECT_FALSE((*games)[2].install_dir);
}

TEST(BattlenetProducts, EveryTruncationFailsCleanlyOrStopsAtAFieldEnd) {
  const std::string whole = product_db();
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    const auto games = battlenet_games_from_product_db(std::string_view(whole).substr(0, cut));
    if (games) {
      EXPECT_LE(games->size(), 3u) << cut;
    }
  }
  EXPECT_FALSE(battlenet_games_from_product_db("\x0a\xff"));
  EXPECT_FALSE(battlenet_games_from_product_db(std::string(20, '\xff')));
  EXPECT_TRUE(battlenet_games_from_product_db("")->empty());
}

TEST(ProtobufWire, ReadsEachWireTypeAndRefusesGroupsAndRunaways) {
  const std::string message = varint_field(1, 300) + varint(2 << 3 | 1) + std::string("\x01\0\0\0\0\0\0\x80", 8) +
                              varint(3 << 3 | 5) + std::string("\x04\x03\x02\x01", 4) + bytes_field(4, "ab");
  WireReader reader(message);
  auto first = reader.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->integer, 300u);
  auto second = reader.next();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->type, WireType::Fixed64);
  EXPECT_EQ(second->integer, 0x8000000000000001ull);
  auto third = reader.next();
  ASSERT_TRUE(third);
  EXPECT_EQ(third->integer, 0x01020304u);
  auto fourth = reader.next();
  ASSERT_TRUE(fourth);
  EXPECT_EQ(fourth->bytes, "ab");
  EXPECT_FALSE(reader.next());
  EXPECT_FALSE(reader.failed());

  for (const std::string& bad : {varint(1 << 3 | 3), varint(0 << 3), std::string(11, '\x80'), varint(1 << 3 | 5) + "ab",
                                 varint(1 << 3 | 2) + varint(5) + "abc"}) {
    WireReader broken(bad);
    EXPECT_FALSE(broken.next());
    EXPECT_TRUE(broken.failed());
  }
}

TEST(BattlenetProducts, ReadFromProgramDataWithANoteForADamagedFile) {
  TempDir dir;
  dir.write("Battle.net/Agent/product.db", product_db());
  const SourceBatch batch = read_battlenet_product_db(dir.path() / "Battle.net/Agent/product.db");
  EXPECT_EQ(batch.games.size(), 3u);
  EXPECT_EQ(batch.note_kind, NoteKind::Info);
  dir.write("Battle.net/Agent/product.db", product_db().substr(0, 30));
  const SourceBatch damaged = read_battlenet_product_db(dir.path() / "Battle.net/Agent/product.db");
  EXPECT_TRUE(damaged.games.empty());
  EXPECT_EQ(damaged.note_kind, NoteKind::Warning);
  EXPECT_EQ(read_battlenet_product_db(dir.path() / "nowhere.db").note, "");
}

}  // namespace
}  // namespace zf::platforms
