#include "core/steam/shortcuts.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/util/crc32.hpp"
#include "core/util/file.hpp"

namespace zf::steam {
namespace {

using ::testing::ElementsAre;

std::string sample(const std::string& name) {
  return read_file(std::filesystem::path(ZF_TESTDATA_DIR) / "shortcuts" / name).value();
}

struct SampleCase {
  const char* file;
  std::size_t count;
  std::size_t played;  // entries with a last play time
  std::uint32_t first_appid;
  const char* first_name;
  std::uint32_t first_last_played;
};

class ShortcutSamples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(ShortcutSamples, ReadWhole) {
  const auto& c = GetParam();
  const ShortcutsFile file = parse_shortcuts(sample(c.file));
  EXPECT_EQ(file.note, std::nullopt);
  ASSERT_EQ(file.shortcuts.size(), c.count);
  std::size_t played = 0;
  for (const auto& shortcut : file.shortcuts) {
    played += shortcut.last_played != 0 ? 1 : 0;
    EXPECT_NE(shortcut.appid & 0x80000000u, 0u) << shortcut.name;
    EXPECT_FALSE(shortcut.hidden);
  }
  EXPECT_EQ(played, c.played);
  EXPECT_EQ(file.shortcuts[0].appid, c.first_appid);
  EXPECT_EQ(file.shortcuts[0].name, c.first_name);
  EXPECT_EQ(file.shortcuts[0].last_played, c.first_last_played);
}

INSTANTIATE_TEST_SUITE_P(
    RealFiles, ShortcutSamples,
    ::testing::Values(SampleCase{"shortcuts.vdf", 42, 23, 0x8cf80f8d, "Celeste", 1628913700},
                      SampleCase{"shortcuts2.vdf", 59, 25, 0x8cf80f8d, "Celeste", 1629624487},
                      // "appname" in lower case; its first entry has an empty name.
                      SampleCase{"shortcutsfirefox.vdf", 70, 1, 0x8f31271a, "", 1631552729},
                      SampleCase{"shortcutsspore.vdf", 1, 0, 0xf768ba3b, "Spore", 0},
                      SampleCase{"linux_shortcut.vdf", 1, 1, 0xbce0fd7c, "Cave Story+", 1629147526},
                      SampleCase{"failing.vdf", 5, 1, 0xa5476b12, "State of Decay 2", 1631968938},
                      // "AppName" and "appname" in one file.
                      SampleCase{"steam_rom_manager.vdf", 4, 0, 0xef2f0fb8, "Odd Realm", 0},
                      SampleCase{"shortcuts_broken.vdf", 69, 2, 0xb7c30d30, "Spore", 1631552729}),
    [](const auto& info) {
      std::string name = info.param.file;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(Shortcuts, KeySpellingsAndTags) {
  const ShortcutsFile mixed = parse_shortcuts(sample("steam_rom_manager.vdf"));
  ASSERT_EQ(mixed.shortcuts.size(), 4u);
  EXPECT_EQ(mixed.shortcuts[1].name, "Turnip Boy Commits Tax Evasion");
  EXPECT_THAT(mixed.shortcuts[0].tags, ElementsAre("Itch", "Ready TO Play", "Installed"));
  const ShortcutsFile first = parse_shortcuts(sample("shortcuts.vdf"));
  EXPECT_THAT(first.shortcuts[0].tags, ElementsAre("favorite", "Installed", "Ready TO Play"));
  EXPECT_EQ(first.shortcuts[0].exe, "\"C:\\MySmallPrograms\\epic_launcher.exe\"");
}

TEST(Shortcuts, TagsBecomeCollections) {
  const ShortcutsFile file = parse_shortcuts(sample("steam_rom_manager.vdf"));
  const auto collections = shortcut_tag_collections(file);
  ASSERT_FALSE(collections.empty());
  EXPECT_EQ(collections[0].id, "shortcut-tag:Itch");
  EXPECT_EQ(collections[0].name, "Itch");
  EXPECT_FALSE(collections[0].native);
  EXPECT_EQ(collections[0].appids.front(), file.shortcuts[0].appid);
  for (const auto& collection : collections) {
    std::size_t members = 0;
    for (const auto& shortcut : file.shortcuts) {
      members += std::count(shortcut.tags.begin(), shortcut.tags.end(), collection.name) > 0 ? 1 : 0;
    }
    EXPECT_EQ(collection.appids.size(), members) << collection.name;
  }
}

TEST(Shortcuts, OldEntriesGetTheDerivedId) {
  // CRC-32 of the executable and the name, the high bit set.
  EXPECT_EQ(derived_shortcut_appid("\"C:\\a.exe\"", "A"), zf::crc32("\"C:\\a.exe\"A") | 0x80000000u);
  EXPECT_EQ(shortcut_game_id(0x8cf80f8du), 0x8cf80f8d02000000ull);
}

TEST(Shortcuts, ACutFileGivesWhatItHoldsAndANote) {
  const std::string whole = sample("shortcuts.vdf");
  std::size_t previous = 0;
  for (std::size_t size = 0; size < whole.size(); size += 97) {
    const ShortcutsFile cut = parse_shortcuts(std::string_view(whole).substr(0, size));
    EXPECT_TRUE(cut.note.has_value()) << size;
    EXPECT_GE(cut.shortcuts.size() + 1, previous) << size;
    previous = cut.shortcuts.size();
  }
  const ShortcutsFile half = parse_shortcuts(std::string_view(whole).substr(0, whole.size() / 2));
  EXPECT_GT(half.shortcuts.size(), 10u);
  EXPECT_LT(half.shortcuts.size(), 42u);
  EXPECT_EQ(half.shortcuts[0].name, "Celeste");
}

}  // namespace
}  // namespace zf::steam
