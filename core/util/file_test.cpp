/*
 * Exercises the size-limited readers on real temporary files, and the per-thread collector of
 * skipped files that they report to. The reader tests compare contents or error texts. Where a
 * report matters, a SkippedFilesScope is opened before the read, since notes made without one are
 * dropped.
 */
#include "core/util/file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/testing/temp_dir.hpp"
#include "core/util/skipped_files.hpp"

namespace zf {
namespace {

// Each test writes into its own temporary folder: ctest runs the tests of
// this file in parallel processes.
class FileRead : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& bytes) {
    // The counter gives each call a new name, so one test can hold several files.
    const auto path = dir_ / ("file-" + std::to_string(count_++));
    zf::testing::write_file(path, bytes);
    return path;
  }

  zf::testing::TempDir dir_;

 private:
  int count_ = 0;
};

TEST_F(FileRead, ReadsWholeFilesOfEverySizeAroundTheReadSteps) {
  // At size 0 the buffer counts as full at once and the first read is the 4096-byte probe; the
  // other sizes fill the buffer first, then probe for growth.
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
  EXPECT_EQ(over.error().message, "超过 999 字节上限");
}

TEST_F(FileRead, SparseFilePastTheCapIsLeftOutUnread) {
  // 300 MiB on paper, no blocks on disk.
  const auto path = dir_ / "localconfig.vdf";
  zf::testing::write_file(path, "");
  // 300 MiB is above the 256 MiB cap of read_file, so the length alone decides: 256 * 1048576 =
  // 268435456, the number in the expected line.
  std::filesystem::resize_file(path, 300 * kMebibyte);
  SkippedFiles skipped;
  const SkippedFilesScope scope(&skipped);
  const auto read = read_file(path);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message, over_cap_text(kKeyValuesFileCap));
  EXPECT_EQ(skipped.lines(), std::vector<std::string>{"跳过 " + path.string() + "（超过 268435456 字节上限）"});
}

TEST(SkippedFilesScope, CollectsOnlyOnItsThreadAndNests) {
  note_skipped_file("/nowhere", "ignored");  // no collector: nothing happens
  SkippedFiles outer;
  SkippedFiles inner;
  {
    const SkippedFilesScope first(&outer);
    {
      const SkippedFilesScope second(&inner);
      note_skipped_file("/a", "r");
      // The new thread has no collector of its own, so this note reaches neither list.
      std::thread([] { note_skipped_file("/b", "r"); }).join();
    }
    // The end of the inner scope puts the outer collector back.
    EXPECT_EQ(current_skipped_files(), &outer);
    note_skipped_file("/c", "r");
  }
  EXPECT_EQ(current_skipped_files(), nullptr);
  EXPECT_EQ(inner.lines(), std::vector<std::string>{"跳过 /a（r）"});
  EXPECT_EQ(outer.lines(), std::vector<std::string>{"跳过 /c（r）"});
}

TEST_F(FileRead, MissingFileAndFolderAreErrors) {
  EXPECT_FALSE(read_file(dir_ / "missing"));
  const auto folder = read_file(dir_.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().message, "Is a directory");
}

}  // namespace
}  // namespace zf
