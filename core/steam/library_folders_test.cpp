#include "core/steam/library_folders.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "core/steam/library_machine_fixture.hpp"
#include "core/util/file_names.hpp"

namespace zf::steam {
namespace {

using ::testing::ElementsAre;

TEST_F(LibraryScanTest, FolderListedTwiceWithBackslashesAndSpacesIsScannedOnce) {
  std::string backslashed = " " + library().string() + " ";
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  // Backslashes are escaped in the file.
  std::string escaped;
  for (const char c : backslashed) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  config_folders(folder("0", library(), {10}));
  steamapps_folders(fmt::format("\"1\" {{ \"path\" \"{}\" \"apps\" {{ \"20\" \"1\" }} }}\n", escaped));
  manifest(library(), 10);
  manifest(library(), 20);
  EXPECT_THAT(appids(), ElementsAre(10, 20));
  EXPECT_EQ(scan_library(root()).sources, (root() / "config" / "libraryfolders.vdf").string() + " + " +
                                              (root() / "steamapps" / "libraryfolders.vdf").string());
}

TEST_F(LibraryScanTest, FoldersDifferingOnlyInCaseAreOneFolderOnlyWhereCaseIsIgnored) {
  const auto upper = dir_ / "LIBRARY";
  config_folders(folder("0", library(), {10}) + folder("1", upper, {20}));
  manifest(library(), 10);
  if (!file_names_ignore_case()) manifest(upper, 20, "Upper");
  manifest(library(), 20, "Lower");
  EXPECT_THAT(appids(), ElementsAre(10, 20));
  // Where case counts, the second entry is a folder of its own, read there;
  // where it does not, it is the first folder, whose manifests are all read.
  EXPECT_EQ(game(20).name, file_names_ignore_case() ? "Lower" : "Upper");
}

TEST_F(LibraryScanTest, SteamRootIsAlwaysALibrary) {
  // A list from before 2021: plain path strings, the Steam folder not among
  // them.
  zf::testing::write_file(root() / "steamapps" / "libraryfolders.vdf",
                          fmt::format("\"LibraryFolders\" {{ \"TimeNextStatsReport\" \"1626\" \"ContentStatsID\" \"-45\" "
                                      "\"1\" \"{}\" }}\n",
                                      zf::testing::vdf_path_text(library())));
  manifest(root(), 30, "In root");
  manifest(library(), 40, "In library");
  manifest_body(library(), 41, "\"name\" \"no appid\"\n");
  zf::testing::write_file(library() / "steamapps" / "appmanifest_x.acf", "\"AppState\" { \"appid\" \"50\" }\n");
  EXPECT_THAT(appids(), ElementsAre(30, 40));
}

TEST_F(LibraryScanTest, EntriesWithoutAppsAreListedByTheirManifests) {
  // A transitional 2021 entry: an object with a path and no "apps".
  config_folders(fmt::format("\"1\" {{ \"path\" \"{}\" \"label\" \"\" }}\n", zf::testing::vdf_path_text(library())) +
                 folder("0", root(), {7}));
  manifest(root(), 7);
  manifest(root(), 8);  // not in the root's "apps": not installed there
  manifest(library(), 12);
  manifest(library(), 11);
  EXPECT_THAT(appids(), ElementsAre(7, 11, 12));
}

TEST_F(LibraryScanTest, SteamAppsInCapitalsIsFound) {
  config_folders(folder("0", root(), {}) + fmt::format("\"1\" \"{}\"\n", zf::testing::vdf_path_text(library())));
  zf::testing::write_file(library() / "SteamApps" / "appmanifest_70.acf", "\"AppState\" { \"appid\" \"70\" }\n");
  EXPECT_THAT(appids(), ElementsAre(70));
}

TEST_F(LibraryScanTest, FoldersComeInIndexOrderWithTheirAppsAndTheRootLast) {
  config_folders(folder("1", library(), {30, 10}) + fmt::format("\"0\" \"{}\"\n", zf::testing::vdf_path_text(dir_ / "Old")));
  manifest(dir_ / "Old", 20);
  const LibraryFolders found = read_library_folders(root());
  ASSERT_EQ(found.folders.size(), 3u);
  EXPECT_EQ(found.folders[0].path, (dir_ / "Old").generic_string());
  EXPECT_THAT(found.folders[0].appids, ElementsAre(20));  // by its manifest files
  EXPECT_EQ(found.folders[1].steamapps, library() / "steamapps");
  EXPECT_THAT(found.folders[1].appids, ElementsAre(10, 30));
  EXPECT_EQ(found.folders[2].path, root().generic_string());
  EXPECT_TRUE(found.folders[2].appids.empty());
  EXPECT_EQ(found.sources, (root() / "config" / "libraryfolders.vdf").string());
}

TEST_F(LibraryScanTest, FoldersAreScannedByIndex) {
  config_folders(folder("1", root(), {730}) + folder("0", library(), {730}));
  manifest(root(), 730, "From root");
  manifest(library(), 730, "From library");
  EXPECT_EQ(game(730).name, "From library");
}

TEST_F(LibraryScanTest, BrokenFilesContributeNothing) {
  config_folders(folder("0", library(), {10, 20, 30}) + "\"x\" { \"path\" \"/nowhere\" }\n\"2\" \"old style\"\n");
  steamapps_folders("{ unbalanced");
  manifest(library(), 10);
  zf::testing::write_file(library() / "steamapps" / "appmanifest_20.acf", "\"AppState\" { \"appid\" \"20\"");
  zf::testing::write_file(library() / "steamapps" / "appmanifest_30.acf", "\"AppState\" { \"appid\" \"\xff\" }");
  EXPECT_THAT(appids(), ElementsAre(10));
  EXPECT_EQ(scan_library(root()).sources, (root() / "config" / "libraryfolders.vdf").string());
}

}  // namespace
}  // namespace zf::steam
