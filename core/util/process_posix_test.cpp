#include "core/util/process.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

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

// The processes of group `group` that still run (an ended one may wait as a
// zombie until whoever adopted it reaps it).
int live_members(pid_t group) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    // "pid (name) state ppid pgrp ...": the name may hold anything.
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    char state = 0;
    pid_t parent = 0;
    pid_t member_group = 0;
    if (fields >> state >> parent >> member_group && member_group == group && state != 'Z') ++count;
  }
  return count;
}

// A helper that hangs, and one whose own child keeps the output open after
// it ended: both are stopped at the limit, with every process they started.
TEST(RunAndCapture, AHelperStillRunningAtTheLimitIsStoppedWithItsChildren) {
  const auto pid_file = std::filesystem::temp_directory_path() / ("zf-hang-" + std::to_string(::getpid()));
  for (const std::string script : {"echo $$ > \"$0\"; sleep 600", "echo $$ > \"$0\"; (sleep 600; echo late) & exit 0"}) {
    const auto start = std::chrono::steady_clock::now();
    const auto run = run_and_capture("sh", {"-c", script, pid_file.string()}, std::chrono::milliseconds(300));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(run.has_value()) << script;
    EXPECT_NE(run.error().find("did not end within 300 ms"), std::string::npos) << run.error();
    // Well before the sleep would have ended: the call did not wait for it.
    EXPECT_LT(took, std::chrono::seconds(60)) << script;
    // Nothing of the helper's process group is left, its sleep included.
    std::ifstream file(pid_file);
    pid_t group = 0;
    ASSERT_TRUE(file >> group) << script;
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
      gone = live_members(group) == 0;
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << script;
  }
  std::filesystem::remove(pid_file);
}

TEST(RunningExecutable, IsThisTestProgram) {
  const auto path = running_executable_path();
  ASSERT_TRUE(path.has_value()) << path.error();
  EXPECT_EQ(path->filename(), "zf-util_tests");
}

}  // namespace
}  // namespace zf
