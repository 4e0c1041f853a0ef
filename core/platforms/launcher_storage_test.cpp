#include "core/platforms/launcher_storage.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/platforms/test_support.hpp"
#include "core/testing/second_file_system.hpp"
#include "core/util/path_text.hpp"

namespace zf::platforms {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A record `launcher` installed in `folder`, of `size` bytes where given.
PlatformGame installed(Launcher launcher, const std::string& key, const fs::path& folder,
                       std::optional<std::uint64_t> size) {
  PlatformGame game;
  game.media_key = key;
  game.install = LauncherInstall{launcher, "", "", key};
  game.install_dir = folder;
  game.size_on_disk = size;
  return game;
}

class LauncherStorageTest : public ::testing::Test {
 protected:
  // Makes `relative` a folder with one small file in it and returns it.
  fs::path game_folder(const fs::path& under, const fs::path& relative) const {
    fs::create_directories(under / relative);
    zf::testing::write_file(under / relative / "game.bin", "0123456789");
    return under / relative;
  }

  testing::TempDir dir_;
};

TEST_F(LauncherStorageTest, GamesShareTheFolderHoldingTheirInstallFolders) {
  const fs::path games = dir_.path() / "Games";
  PlatformGame owned_only = installed(Launcher::Heroic, "gog|9", games / "Heroic/Owned", 5);
  owned_only.install.reset();
  const std::vector<PlatformGame> records = {
      installed(Launcher::Lutris, "lutris|celeste", games / "celeste", 300),
      installed(Launcher::Heroic, "gog|2", games / "Heroic/HoMM 3/", std::nullopt),
      installed(Launcher::Heroic, "gog|1", games / "Heroic/Witcher", 1000),
      // The same game read twice counts once.
      installed(Launcher::Heroic, "gog|1", games / "Heroic/Witcher", 1000),
      // Heroic's other store in the same folder, and a folder of its own.
      installed(Launcher::Heroic, "amazon|a", games / "Heroic/./Fallout", 70),
      installed(Launcher::Heroic, "amazon|b", dir_.path() / "Zother/Quake", 30),
      // The itch app and Lutris in Heroic's folder: entries of their own.
      installed(Launcher::Itch, "itch|3", games / "Heroic/hike", 40),
      installed(Launcher::Lutris, "lutris|doom", games / "doom", std::nullopt),
      owned_only,
      // No folder on this computer: a relative path, a drive's root.
      installed(Launcher::Lutris, "lutris|rel", "relative/game", 1),
      installed(Launcher::Lutris, "lutris|root", dir_.path().root_path(), 1),
  };
  const std::vector<LauncherFolder> folders = group_launcher_folders(records);
  const struct {
    Launcher launcher;
    fs::path path;
    std::vector<std::string> games;
    std::uint64_t bytes;
    std::size_t without_size;
  } expected[] = {
      {Launcher::Heroic, games / "Heroic", {"amazon|a", "gog|1", "gog|2"}, 1070, 1},
      {Launcher::Heroic, dir_.path() / "Zother", {"amazon|b"}, 30, 0},
      {Launcher::Itch, games / "Heroic", {"itch|3"}, 40, 0},
      {Launcher::Lutris, games, {"lutris|celeste", "lutris|doom"}, 300, 1},
  };
  ASSERT_EQ(folders.size(), std::size(expected));
  // By launcher, then Heroic's two folders in the order of their paths.
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(path_to_utf8(expected[i].path));
    EXPECT_EQ(folders[i].launcher, expected[i].launcher);
    EXPECT_EQ(folders[i].path, expected[i].path);
    EXPECT_EQ(folders[i].games, expected[i].games);
    EXPECT_EQ(folders[i].games_bytes, expected[i].bytes);
    EXPECT_EQ(folders[i].games_without_size, expected[i].without_size);
    EXPECT_EQ(folders[i].total_bytes, std::nullopt);
  }
}

TEST_F(LauncherStorageTest, EveryFolderWithItsDriveAndAVanishedOneWithANote) {
  // The itch app's location on another file system where the machine has one
  // in memory, else beside Heroic's.
  const zf::testing::SecondFileSystemFolder elsewhere(dir_.path());
  const fs::path heroic = dir_.path() / "Games" / "Heroic";
  const fs::path itch = elsewhere.path() / "itch";
  const fs::path gone = dir_.path() / "Unplugged" / "Games";
  const std::vector<PlatformGame> records = {
      installed(Launcher::Heroic, "gog|1", game_folder(heroic, "Witcher"), 1000),
      installed(Launcher::Heroic, "gog|2", game_folder(heroic, "HoMM 3"), std::nullopt),
      installed(Launcher::Itch, "itch|3", game_folder(itch, "a-short-hike"), 400),
      installed(Launcher::Lutris, "lutris|doom", gone / "doom", 20),
  };
  const LauncherStorage storage = read_launcher_storage(records);
  ASSERT_EQ(storage.folders.size(), 3u);
  const LauncherFolder& first = storage.folders[0];
  EXPECT_EQ(first.path, heroic);
  EXPECT_THAT(first.games, ElementsAre("gog|1", "gog|2"));
  EXPECT_EQ(first.games_bytes, 1000u);
  EXPECT_EQ(first.games_without_size, 1u);
  EXPECT_EQ(first.total_bytes, fs::space(heroic).capacity);
  ASSERT_TRUE(first.free_bytes.has_value());
  EXPECT_LE(*first.free_bytes, *first.total_bytes);
  const LauncherFolder& second = storage.folders[1];
  EXPECT_EQ(second.path, itch);
  EXPECT_EQ(second.total_bytes, fs::space(itch).capacity);
  if (elsewhere.on_another_file_system()) {
    EXPECT_NE(second.total_bytes, first.total_bytes);
  }
  // The folder that is gone keeps its game, without figures, and a note names it.
  const LauncherFolder& vanished = storage.folders[2];
  EXPECT_EQ(vanished.path, gone);
  EXPECT_THAT(vanished.games, ElementsAre("lutris|doom"));
  EXPECT_EQ(vanished.games_bytes, 20u);
  EXPECT_EQ(vanished.total_bytes, std::nullopt);
  EXPECT_EQ(vanished.free_bytes, std::nullopt);
  ASSERT_EQ(storage.notes.size(), 1u);
  EXPECT_NE(storage.notes[0].find(path_to_utf8(gone)), std::string::npos) << storage.notes[0];
}

TEST_F(LauncherStorageTest, NoInstalledGamesNoFolders) {
  const LauncherStorage storage = read_launcher_storage({});
  EXPECT_THAT(storage.folders, IsEmpty());
  EXPECT_THAT(storage.notes, IsEmpty());
}

}  // namespace
}  // namespace zf::platforms
