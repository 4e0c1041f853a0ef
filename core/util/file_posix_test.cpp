/*
 * Checks that the readers refuse what is not a regular file instead of waiting on it. The test
 * installs a skip collector before the first read, so the lines gathered at the end show which
 * refusals were reported and in what order.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/testing/temp_dir.hpp"
#include "core/util/file.hpp"
#include "core/util/skipped_files.hpp"

namespace zf {
namespace {

class SpecialFiles : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& bytes) {
    const auto path = dir_ / "file";
    zf::testing::write_file(path, bytes);
    return path;
  }

  zf::testing::TempDir dir_;
};

TEST_F(SpecialFiles, AreRefusedWithoutBlockingAndNamed) {
  // A named pipe with no writer would block an ordinary open for reading
  // forever; so would reading /dev/zero to its end.
  const auto fifo = dir_ / "epic-library.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto link = dir_ / "appmanifest_10.acf";
  // The reader follows the link to the pipe, yet the report carries the link's own path.
  std::filesystem::create_symlink(fifo, link);
  SkippedFiles skipped;
  const SkippedFilesScope scope(&skipped);
  for (const auto& path : {fifo, link, std::filesystem::path("/dev/zero")}) {
    const auto read = read_file(path);
    ASSERT_FALSE(read) << path;
    EXPECT_EQ(read.error().message, kNotRegularFile) << path;
  }
  EXPECT_FALSE(is_readable_regular_file(fifo));
  EXPECT_FALSE(is_readable_regular_file(dir_ / "missing"));
  EXPECT_FALSE(is_readable_regular_file(dir_.path()));
  EXPECT_TRUE(is_readable_regular_file(write("x")));
  // Three lines come from read_file and the fourth from is_readable_regular_file on the pipe; the
  // missing path and the folder leave none.
  EXPECT_EQ(skipped.lines(), (std::vector<std::string>{"跳过 " + fifo.string() + "（不是普通文件）",
                                                       "跳过 " + link.string() + "（不是普通文件）",
                                                       "跳过 /dev/zero（不是普通文件）",
                                                       "跳过 " + fifo.string() + "（不是普通文件）"}));
}

}  // namespace
}  // namespace zf
