#include "desktop/src/lib/assets.hpp"

#include <gtest/gtest.h>

#include "core/util/env.hpp"

namespace zf {
namespace {

TEST(AssetsDir, EnvironmentVariableWinsEvenWhenMissing) {
  set_env_var("ZF_ASSETS_DIR", "/nowhere/assets ");
  EXPECT_EQ(find_assets_dir(), std::filesystem::path("/nowhere/assets "));
  set_env_var("ZF_ASSETS_DIR", std::nullopt);
}

TEST(AssetsDir, BlankVariableFallsThroughToTheExecutable) {
  set_env_var("ZF_ASSETS_DIR", "  \t");
  const auto exe = current_executable_path();
  ASSERT_TRUE(exe);
  const auto found = find_assets_dir();
  // The test executable has no assets folder beside it unless the build put
  // one there; either way the blank variable is not returned.
  if (found) {
    EXPECT_NE(found->string(), "  \t");
  }
  set_env_var("ZF_ASSETS_DIR", std::nullopt);
}

}  // namespace
}  // namespace zf
