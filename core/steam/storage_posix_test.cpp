#include "core/steam/storage.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/steam/library_machine_fixture.hpp"

namespace zf::steam {
namespace {

using ::testing::ElementsAre;

class StorageTest : public LibraryScanTest {
 protected:
  static std::uint64_t device_of(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_dev) : 0;
  }
};

TEST_F(StorageTest, EveryFolderWithItsDriveAndGames) {
  // A second library on another file system where the machine has one in
  // memory (/dev/shm), else beside the first.
  std::filesystem::path other = library();
  const bool in_memory = std::filesystem::is_directory("/dev/shm") && device_of("/dev/shm") != device_of(dir_.path());
  struct RemoveOnExit {
    std::filesystem::path folder;
    ~RemoveOnExit() {
      std::error_code ignored;
      if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
  } cleanup;
  if (in_memory) {
    cleanup.folder = std::filesystem::path("/dev/shm") / ("zf-storage-" + std::to_string(::getpid()));
    other = cleanup.folder / "Library";
  }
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
