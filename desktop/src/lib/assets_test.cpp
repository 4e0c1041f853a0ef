#include "desktop/src/lib/assets.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace zf {
namespace {

TEST(AssetsDir, EnvironmentVariableWinsEvenWhenMissing) {
  setenv("ZF_ASSETS_DIR", "/nowhere/assets ", 1);
  EXPECT_EQ(find_assets_dir(), std::filesystem::path("/nowhere/assets "));
  unsetenv("ZF_ASSETS_DIR");
}

TEST(AssetsDir, BlankVariableFallsThroughToTheExecutable) {
  setenv("ZF_ASSETS_DIR", "  \t", 1);
  const auto exe = current_executable_path();
  ASSERT_TRUE(exe);
  const auto found = find_assets_dir();
  // The test executable has no assets folder beside it unless the build put
  // one there; either way the blank variable is not returned.
  if (found) {
    EXPECT_NE(found->string(), "  \t");
  }
  unsetenv("ZF_ASSETS_DIR");
}

}  // namespace
}  // namespace zf
