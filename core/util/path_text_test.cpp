/*
 * Checks that UTF-8 text survives the trip into a path and back, through joins, and down to real
 * files with Chinese names. Invalid input is the exception: it comes back changed, in the same way
 * on both systems.
 */
#include "core/util/path_text.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/testing/temp_dir.hpp"
#include "core/util/file.hpp"

namespace zf {
namespace {

TEST(PathText, RoundTripsChineseAndDriveLetterPaths) {
  for (const std::string text : {"D:/游戏/SteamLibrary", "C:\\Users\\张三\\AppData\\Roaming", "/home/u/.steam/steam",
                                 "", "plain"}) {
    const auto path = path_from_utf8(text);
    EXPECT_EQ(path_to_utf8(path), text);
    // Looking at the path's own UTF-8 form catches two conversion errors that cancel out in the
    // round trip.
    const std::u8string u8 = path.u8string();
    EXPECT_EQ(std::string(u8.begin(), u8.end()), text);
  }
}

TEST(PathText, JoinsKeepUtf8Intact) {
  const auto path = path_from_utf8("D:/游戏") / path_from_utf8("steamapps") / path_from_utf8("appmanifest_10.acf");
  EXPECT_EQ(path_to_utf8(path.filename()), "appmanifest_10.acf");
  EXPECT_EQ(path_to_utf8(path.parent_path().parent_path()), "D:/游戏");
}

TEST(PathText, InvalidUtf8ComesOutAsReplacementCharacters) {
  // Linux keeps the byte in the path and replaces it on the way out, Windows on the way in. The
  // literal is split because the b would otherwise be read as part of the hex escape.
  EXPECT_EQ(path_to_utf8(path_from_utf8("a\xff" "b")), "a\xEF\xBF\xBD" "b");
}

// A file in a folder with a Chinese name is created and read through the
// converted path: on Windows this reaches the UTF-16 file functions.
TEST(PathText, FilesInChineseFoldersAreReadable) {
  zf::testing::TempDir dir;
  const auto folder = dir.path() / path_from_utf8("游戏库");
  const auto file = folder / path_from_utf8("清单.acf");
  zf::testing::write_file(file, "\"AppState\" {}");
  const auto text = read_file(file);
  ASSERT_TRUE(text.has_value()) << text.error().message;
  EXPECT_EQ(*text, "\"AppState\" {}");
  EXPECT_TRUE(is_directory_at(path_from_utf8(path_to_utf8(folder))));
}

}  // namespace
}  // namespace zf
