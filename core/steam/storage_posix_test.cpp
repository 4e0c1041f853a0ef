#include "core/steam/storage.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/steam/library_machine_fixture.hpp"
#include "core/testing/second_file_system.hpp"

namespace zf::steam {
namespace {

using ::testing::ElementsAre;

using StorageTest = LibraryScanTest;

TEST_F(StorageTest, EveryFolderWithItsDriveAndGames) {
  // A second library on another file system where the machine has one in
  // memory, else beside the first.
  const zf::testing::SecondFileSystemFolder elsewhere(dir_.path());
  const std::filesystem::path other = elsewhere.path() / "Library";
  const bool in_memory = elsewhere.on_another_file_system();
  config_folders(folder("0", root(), {10, 30}) + folder("1", other, {20}) + folder("2", dir_ / "Gone", {40}));
  manifest(root(), 10);  // 1000 bytes
  manifest(root(), 30);  // 3000 bytes
  manifest(other, 20);   // 2000 bytes
  const StorageReport report = read_storage(root());
  ASSERT_EQ(report.folders.size(), 3u);
  const StorageFolder& first = report.folders[0];
  EXPECT_THAT(first.games, ElementsAre(10, 30));
  EXPECT_EQ(first.games_bytes, 4000u);
  const auto expected = std::filesystem::space(root());
  EXPECT_EQ(first.total_bytes, expected.capacity);
  ASSERT_TRUE(first.free_bytes.has_value());
  EXPECT_LE(*first.free_bytes, *first.total_bytes);
  const StorageFolder& second = report.folders[1];
  EXPECT_THAT(second.games, ElementsAre(20));
  EXPECT_EQ(second.games_bytes, 2000u);
  EXPECT_EQ(second.total_bytes, std::filesystem::space(other).capacity);
  if (in_memory) EXPECT_NE(second.total_bytes, first.total_bytes);
  // A folder that is gone: no figures, a note, no games.
  const StorageFolder& gone = report.folders[2];
  EXPECT_EQ(gone.total_bytes, std::nullopt);
  EXPECT_EQ(gone.free_bytes, std::nullopt);
  EXPECT_TRUE(gone.games.empty());
  ASSERT_EQ(report.notes.size(), 1u);
  EXPECT_NE(report.notes[0].find("Gone"), std::string::npos);
}

}  // namespace
}  // namespace zf::steam
