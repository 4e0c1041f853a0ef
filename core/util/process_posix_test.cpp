/*
 * Runs real commands from the search path and checks the captured bytes, the exit code, the
 * untouched arguments and the failure of an unknown name.
 */
#include "core/util/process.hpp"

#include <gtest/gtest.h>

namespace zf {
namespace {

TEST(RunAndCapture, CapturesStandardOutputAndTheExitCode) {
  const auto run = run_and_capture("sh", {"-c", "echo out; echo err >&2; exit 3"});
  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_EQ(run->exit_code, 3);
  EXPECT_EQ(run->standard_output, "out\n");
}

TEST(RunAndCapture, PassesArgumentsWithoutAShell) {
  // printf repeats its format for each argument, so every bar closes one argument; the empty last
  // one adds the final bar.
  const auto run = run_and_capture("printf", {"%s|", "a b", "$HOME", "\"q\"", ""});
  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_EQ(run->standard_output, "a b|$HOME|\"q\"||");
}

TEST(RunAndCapture, AMissingProgramIsAnError) {
  EXPECT_FALSE(run_and_capture("zenfold-no-such-program", {}).has_value());
}

TEST(RunningExecutable, IsThisTestProgram) {
  const auto path = running_executable_path();
  ASSERT_TRUE(path.has_value()) << path.error();
  EXPECT_EQ(path->filename(), "zf-util_tests");
}

}  // namespace
}  // namespace zf
