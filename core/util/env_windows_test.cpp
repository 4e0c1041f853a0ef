/*
 * Checks on the real process environment that values convert between UTF-8 and UTF-16 and that
 * malformed ones read as none.
 */
#include "core/util/env.hpp"

#include <windows.h>

#include <gtest/gtest.h>

namespace zf {
namespace {

// Windows keeps the environment in UTF-16: values come back as UTF-8.
TEST(EnvWindows, ChineseValuesRoundTripAsUtf8) {
  set_env_var("ZF_TEST_ENV", std::string("D:\\游戏\\Steam"));
  EXPECT_EQ(env_var("ZF_TEST_ENV"), std::optional<std::string>("D:\\游戏\\Steam"));
  wchar_t buffer[64];
  // Asks Win32 directly, so the process block is checked as well as the C runtime's copy.
  ASSERT_GT(::GetEnvironmentVariableW(L"ZF_TEST_ENV", buffer, 64), 0u);
  EXPECT_EQ(std::wstring(buffer), L"D:\\\u6e38\u620f\\Steam");
  set_env_var("ZF_TEST_ENV", std::nullopt);
  EXPECT_EQ(env_var("ZF_TEST_ENV"), std::nullopt);
}

// The value is set through the wide call because UTF-8 text cannot carry a lone surrogate.
TEST(EnvWindows, ALoneSurrogateCountsAsUnset) {
  ::_wputenv_s(L"ZF_TEST_ENV", L"a\xD800");
  EXPECT_EQ(env_var("ZF_TEST_ENV"), std::nullopt);
  set_env_var("ZF_TEST_ENV", std::nullopt);
}

}  // namespace
}  // namespace zf
