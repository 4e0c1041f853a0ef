#pragma once
// Starting a helper program and capturing what it prints.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/util/result.hpp"

namespace zf {

struct ProcessOutput {
  int exit_code = 0;
  std::string standard_output;  // the bytes as printed
};

// Runs `program`, found on the search path, with `arguments` passed as they
// are: no shell or command interpreter sees them. Standard input is empty;
// standard output is captured; standard error is read and dropped, so a
// chatty helper cannot block. On Windows no console window appears. Waits for
// the program to end, at most `limit`: a helper still running then is killed
// (on POSIX with every process it started, its own process group) and the
// call fails. Fails with a readable text when it cannot be started or does
// not end normally (killed by a signal).
inline constexpr std::chrono::milliseconds kHelperProgramLimit{5000};
Expected<ProcessOutput, std::string> run_and_capture(const std::string& program,
                                                     const std::vector<std::string>& arguments,
                                                     std::chrono::milliseconds limit = kHelperProgramLimit);

// The path of the running executable, links resolved.
Expected<std::filesystem::path, std::string> running_executable_path();

}  // namespace zf
