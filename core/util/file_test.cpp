#include "core/util/file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace zf {
namespace {

class FileRead : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& bytes) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("zf-file-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                       std::to_string(count_++));
    std::ofstream(path, std::ios::binary) << bytes;
    paths_.push_back(path);
    return path;
  }
  void TearDown() override {
    for (const auto& path : paths_) std::filesystem::remove(path);
  }

 private:
  int count_ = 0;
  std::vector<std::filesystem::path> paths_;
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
  EXPECT_FALSE(read_file(std::filesystem::temp_directory_path() / "zf-file-surely-missing"));
  const auto folder = read_file(std::filesystem::temp_directory_path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().message, "Is a directory");
}

}  // namespace
}  // namespace zf
