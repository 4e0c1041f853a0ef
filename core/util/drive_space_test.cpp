#include "core/util/drive_space.hpp"

#include <gtest/gtest.h>

#include "core/testing/temp_dir.hpp"

namespace zf {
namespace {

TEST(DriveSpace, MeasuresTheDriveOfAFolder) {
  const zf::testing::TempDir dir;
  const auto measured = measure_drive(dir.path(), "shown");
  ASSERT_TRUE(measured.has_value()) << measured.error();
  EXPECT_EQ(measured->total_bytes, std::filesystem::space(dir.path()).capacity);
  EXPECT_LE(measured->free_bytes, measured->total_bytes);
}

TEST(DriveSpace, AMissingFolderGivesTheNoteNamingItsShownText) {
  const zf::testing::TempDir dir;
  const auto measured = measure_drive(dir.path() / "unplugged", "D:/游戏");
  ASSERT_FALSE(measured.has_value());
  EXPECT_TRUE(measured.error().starts_with("无法读取 D:/游戏 所在磁盘的空间：")) << measured.error();
}

}  // namespace
}  // namespace zf
