/*
 * Runs replace_executable on real files in scratch folders and checks contents, permissions, error
 * texts and leftovers. Counting the folder's entries shows whether the temporary file created
 * beside the target is gone, on success as well as on failure.
 */
#include "desktop/src/updater/install.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "desktop/src/updater/test_support.hpp"

namespace zf::updater {
namespace {

using testing::read_whole_file;
using testing::ScratchDir;
using testing::write_whole_file;

// The span borrows the string's bytes. A temporary passed within a call lives until that call
// ends, but the span must not be kept longer.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::size_t entries_in(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

TEST(ReplaceExecutable, ReplacesContentsAndMakesThemExecutable) {
  // Pairs of mode before and after: each read bit, shifted right by two, adds the matching execute
  // bit. For 0640 the read bits 0440 give 0110, making 0750; the others, having no read bit, gain
  // nothing.
  const std::pair<mode_t, mode_t> modes[] = {{0750, 0750}, {0640, 0750}, {0644, 0755}, {0700, 0700}, {0600, 0700}};
  for (const auto& [before, after] : modes) {
    ScratchDir dir;
    const auto target = dir / "zenfold";
    write_whole_file(target, "old program");
    ASSERT_EQ(::chmod(target.c_str(), before), 0);
    ASSERT_TRUE(replace_executable(target, bytes_of("new program")));
    EXPECT_EQ(read_whole_file(target), "new program");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, after) << std::oct << before;
    EXPECT_EQ(entries_in(dir.path()), 1u);  // no leftover temporary file
  }
}

TEST(ReplaceExecutable, CreatesAMissingTargetAsExecutable) {
  ScratchDir dir;
  const auto target = dir / "zenfold";
  ASSERT_TRUE(replace_executable(target, bytes_of("")));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // Holds under any umask, because the mode is set with fchmod after the file is created.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
}

// Writing stops half-way (a file size limit makes write fail): the old
// program must stay as it was and the partial file must be gone.
TEST(ReplaceExecutable, FailedWriteLeavesTheOldFileAndNoLeftovers) {
  ScratchDir dir;
  const auto target = dir / "zenfold";
  write_whole_file(target, "old program");
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ would end the test process; when it is ignored, write fails with
  // an error instead.
  auto* previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // The first write stores 4 bytes and the next one fails, so a partial file really exists. Only
  // the soft limit is lowered, so it can be raised again without privileges.
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after the limit and handler are restored, since a failing
  // ASSERT returns at once and would leave both changed for later tests.
  auto result = replace_executable(target, bytes_of("new program, longer than the limit"));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("cannot write the new program"), std::string::npos) << result.error();
  EXPECT_EQ(read_whole_file(target), "old program");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(ReplaceExecutable, MissingFolderIsAnError) {
  ScratchDir dir;
  auto result = replace_executable(dir / "missing" / "zenfold", bytes_of("x"));
  ASSERT_FALSE(result);
  // A missing folder looks like a missing target to stat, so the error comes from creating the
  // temporary file.
  EXPECT_NE(result.error().find("cannot create the new program"), std::string::npos) << result.error();
  EXPECT_EQ(entries_in(dir.path()), 0u);
}

TEST(ReplaceExecutable, RefusesAFolderAsTarget) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "zenfold");
  // Refused right after stat, before a temporary file is created.
  auto result = replace_executable(dir / "zenfold", bytes_of("x"));
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("not a regular file"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "zenfold"));
}

TEST(ReplaceExecutable, RunningProgramIsFound) {
  auto path = current_executable_path();
  ASSERT_TRUE(path) << path.error();
  // The expected name is that of the test binary itself, so renaming the binary means changing it
  // here.
  EXPECT_EQ(path->filename(), "zf-updater_tests");
}

}  // namespace
}  // namespace zf::updater
