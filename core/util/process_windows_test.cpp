#include "core/util/process.hpp"

#include <gtest/gtest.h>

namespace zf {
namespace {

// cmd.exe prints what it is given; the output is captured through a pipe.
TEST(RunAndCapture, CapturesStandardOutputAndTheExitCode) {
  const auto run = run_and_capture("cmd.exe", {"/c", "echo out& echo err 1>&2& exit /b 3"});
  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_EQ(run->exit_code, 3);
  EXPECT_NE(run->standard_output.find("out"), std::string::npos);
  EXPECT_EQ(run->standard_output.find("err"), std::string::npos);
}

TEST(RunAndCapture, AMissingProgramIsAnError) {
  EXPECT_FALSE(run_and_capture("zenfold-no-such-program", {}).has_value());
}

TEST(RunningExecutable, IsThisTestProgram) {
  const auto path = running_executable_path();
  ASSERT_TRUE(path.has_value()) << path.error();
  EXPECT_EQ(path->filename(), "zf-util_tests.exe");
}

}  // namespace
}  // namespace zf
