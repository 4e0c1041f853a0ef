/*
 * Leaves the standard streams as they are and copies the arguments after the program's name.
 */
#include "desktop/src/lib/process_start.hpp"

namespace zf {

void prepare_standard_streams() {}

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  // With argc 0 both ends are argv, which gives an empty list.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace zf
