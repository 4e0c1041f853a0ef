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

TEST(DriveSpace, AMissingFolderOrAFileGivesTheNoteNamingItsShownText) {
  const zf::testing::TempDir dir;
  zf::testing::write_file(dir / "file", "not a folder");
  // A missing folder whose parent is there, one whose parent is gone too, and a file.
  const std::pair<const char*, const char*> cases[] = {
      {"unplugged", "文件夹不存在"}, {"unplugged/Games", "文件夹不存在"}, {"file", "不是文件夹"}};
  for (const auto& [name, reason] : cases) {
    const auto measured = measure_drive(dir / name, "D:/游戏");
    ASSERT_FALSE(measured.has_value()) << name;
    EXPECT_EQ(measured.error(), std::string("无法读取 D:/游戏 所在磁盘的空间：") + reason) << name;
  }
}

}  // namespace
}  // namespace zf
