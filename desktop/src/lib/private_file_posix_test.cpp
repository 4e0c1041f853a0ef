#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "core/nettest/scoped_env.hpp"
#include "core/testing/temp_dir.hpp"
#include "desktop/src/lib/private_file.hpp"

namespace zf {
namespace {

mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(PrivateFilePosix, WritesOwnerOnlyFileInOwnerOnlyFolderAndReadsItBack) {
  zf::testing::TempDir dir;
  const auto file = dir / "state" / "zenfold" / "browser-mode.json";
  ASSERT_TRUE(write_private_file(file, "first"));
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_EQ(mode_of(file.parent_path()), 0700u);
  EXPECT_EQ(read_private_file(file), "first");
  ASSERT_TRUE(write_private_file(file, "second, longer"));
  EXPECT_EQ(read_private_file(file), "second, longer");
  EXPECT_EQ(mode_of(file), 0600u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST(PrivateFilePosix, DoesNotBelieveFilesOthersCouldHaveWritten) {
  zf::testing::TempDir dir;
  const auto folder = dir / "zenfold";
  ASSERT_TRUE(write_private_file(folder / "good", "x"));

  zf::testing::write_file(folder / "readable", "x");
  ::chmod((folder / "readable").c_str(), 0644);
  EXPECT_FALSE(read_private_file(folder / "readable"));

  std::filesystem::create_symlink(folder / "good", folder / "link");
  EXPECT_FALSE(read_private_file(folder / "link"));

  std::filesystem::create_directory(folder / "folder");
  EXPECT_FALSE(read_private_file(folder / "folder"));
  EXPECT_FALSE(read_private_file(folder / "missing"));

  // A folder others may write to is not used.
  const auto shared = dir / "shared";
  std::filesystem::create_directory(shared);
  ::chmod(shared.c_str(), 0777);
  EXPECT_FALSE(write_private_file(shared / "file", "x"));
}

TEST(PrivateFilePosix, StateFolderFollowsTheRuntimeThenStateThenHomeFolder) {
  nettest::ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1000");
  nettest::ScopedEnv state("XDG_STATE_HOME", "/home/u/.state");
  nettest::ScopedEnv home("HOME", "/home/u");
  EXPECT_EQ(private_state_dir().value(), "/run/user/1000/zenfold");
  {
    nettest::ScopedEnv relative("XDG_RUNTIME_DIR", "run");
    EXPECT_EQ(private_state_dir().value(), "/home/u/.state/zenfold");
    nettest::ScopedEnv no_state("XDG_STATE_HOME", "");
    EXPECT_EQ(private_state_dir().value(), "/home/u/.local/state/zenfold");
    nettest::ScopedEnv no_home("HOME", "");
    EXPECT_FALSE(private_state_dir());
  }
}

}  // namespace
}  // namespace zf
