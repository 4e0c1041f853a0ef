/*
 * Builds a throwaway Steam root whose library index points to a second folder through a native
 * Windows path, scans it, and checks that the one game kept there is found with its name and
 * installed state.
 */
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "core/steam/library.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/path_text.hpp"

namespace zf::steam {
namespace {

// What the Steam client writes on Windows: a drive-letter path with escaped
// backslashes, here under a Chinese folder name.
TEST(LibraryScanWindows, DriveLetterLibraryUnderChineseFolder) {
  zf::testing::TempDir dir;
  const auto root = dir / "Steam";
  const auto library = dir / path_from_utf8("游戏") / "SteamLibrary";
  const std::string native = path_to_utf8(library.lexically_normal().make_preferred());
  // A drive letter puts the colon at index 1. Without it the test would not exercise the path form
  // it is meant for.
  ASSERT_EQ(native[1], ':') << native;
  std::string escaped;
  // A backslash starts an escape in this quoted text, so it is doubled: C:\a is written as C:\\a.
  for (const char c : native) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  zf::testing::write_file(root / "config/libraryfolders.vdf",
                          fmt::format("\"libraryfolders\" {{ \"0\" {{ \"path\" \"{}\" \"apps\" {{ \"10\" \"1\" }} }} }}\n",
                                      escaped));
  zf::testing::write_file(library / "steamapps/appmanifest_10.acf",
                          "\"AppState\" { \"appid\" \"10\" \"name\" \"十\" \"installdir\" \"十\" }\n");
  const auto scan = scan_library(root);
  ASSERT_EQ(scan.games.size(), 1u);
  EXPECT_EQ(scan.games[0].appid, 10u);
  EXPECT_EQ(scan.games[0].name, std::optional<std::string>("十"));
  EXPECT_EQ(scan.games[0].installed, std::optional<bool>(true));
}

}  // namespace
}  // namespace zf::steam
