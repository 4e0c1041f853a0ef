#include "core/util/skipped_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zf {
namespace {

TEST(SkippedFiles, EachLineIsNamedOncePerProcess) {
  // Lines no other test of this process names.
  const std::string a = "跳过 /first-mention/a（不是普通文件）";
  const std::string b = "跳过 /first-mention/b（不是普通文件）";
  const std::string c = "跳过 /first-mention/c（文件太大）";
  EXPECT_EQ(first_mentions({a, b, a}), (std::vector<std::string>{a, b}));
  // A later command that meets the same files again names only the new one.
  EXPECT_EQ(first_mentions({b, c, a}), (std::vector<std::string>{c}));
  EXPECT_TRUE(first_mentions({a, b, c}).empty());
}

}  // namespace
}  // namespace zf
