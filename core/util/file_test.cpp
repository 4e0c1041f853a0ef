#include "core/util/file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/testing/temp_dir.hpp"

namespace zf {
namespace {

// Each test writes into its own temporary folder: ctest runs the tests of
// this file in parallel processes.
class FileRead : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& bytes) {
    const auto path = dir_ / ("file-" + std::to_string(count_++));
    zf::testing::write_file(path, bytes);
    return path;
  }

  zf::testing::TempDir dir_;

 private:
  int count_ = 0;
};

TEST_F(FileRead, ReadsWholeFilesOfEverySizeAroundTheReadSteps) {
  for (const size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{70000}}) {
    std::string bytes(size, 'x');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    const auto read = read_file(write(bytes));
    ASSERT_TRUE(read) << size;
    EXPECT_EQ(*read, bytes) << size;
  }
}

TEST_F(FileRead, LimitIsInclusive) {
  const auto path = write(std::string(1000, 'x'));
  EXPECT_TRUE(read_file_limited(path, 1000));
  const auto over = read_file_limited(path, 999);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "file too large");
}

TEST_F(FileRead, MissingFileAndFolderAreErrors) {
  EXPECT_FALSE(read_file(dir_ / "missing"));
  const auto folder = read_file(dir_.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().message, "Is a directory");
}

}  // namespace
}  // namespace zf
