#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/testing/temp_dir.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"
#include "core/util/read_only_file.hpp"
#include "core/util/skipped_files.hpp"
#include "core/util/wide_text.hpp"

namespace zf {
namespace {

TEST(ReadOnlyFileWindows, ReadsUnderChineseFolderNames) {
  zf::testing::TempDir dir;
  const auto path = dir / path_from_utf8("游戏/SteamLibrary/steamapps/appmanifest_10.acf");
  zf::testing::write_file(path, "\"AppState\" {}");
  const auto read = read_file(path);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, "\"AppState\" {}");
  EXPECT_EQ(file_kind_at(path.parent_path()), FileKind::Directory);
}

TEST(ReadOnlyFileWindows, ReadsAFileAnotherProgramHoldsOpenForWriting) {
  // The Steam client keeps some of its files open while it runs.
  zf::testing::TempDir dir;
  const auto path = dir / "localconfig.vdf";
  zf::testing::write_file(path, "abcdef");
  const HANDLE writer = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  auto file = ReadOnlyFile::open(path);
  ::CloseHandle(writer);
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->kind(), FileKind::Regular);
  EXPECT_EQ(file->size(), 6u);
  char bytes[8] = {};
  EXPECT_EQ(file->read_at(2, bytes, 8), 4u);
  EXPECT_EQ(std::string(bytes, 4), "cdef");
}

TEST(ReadOnlyFileWindows, NamedPipeIsRefusedWithoutBlocking) {
  std::random_device random;
  const std::string name = "\\\\.\\pipe\\zf-test-" + std::to_string(random());
  const HANDLE pipe = ::CreateNamedPipeW(widen(name).c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                         4096, 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  SkippedFiles skipped;
  const SkippedFilesScope scope(&skipped);
  const auto read = read_file(path_from_utf8(name));
  ::CloseHandle(pipe);
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().left_out);
  EXPECT_EQ(read.error().message, kNotRegularFile);
}

TEST(ReadOnlyFileWindows, DeviceNamespacePathsAreNotFilesButDrivePathsThereAre) {
  zf::testing::TempDir dir;
  const auto path = dir / "appmanifest_10.acf";
  zf::testing::write_file(path, "x");
  const auto through_device_namespace = path_from_utf8("\\\\.\\" + path_to_utf8(std::filesystem::absolute(path)));
  const std::vector<std::pair<std::filesystem::path, FileKind>> cases = {
      {path_from_utf8("\\\\.\\NUL"), FileKind::Other},
      {path_from_utf8("//./pipe/zf-none"), FileKind::Other},
      {through_device_namespace, FileKind::Regular},
  };
  for (const auto& [name, kind] : cases) {
    const auto found = file_kind_at(name);
    ASSERT_TRUE(found) << path_to_utf8(name) << ": " << found.error();
    EXPECT_EQ(*found, kind) << path_to_utf8(name);
  }
}

}  // namespace
}  // namespace zf
