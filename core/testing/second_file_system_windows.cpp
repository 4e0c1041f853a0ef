#include "core/testing/second_file_system.hpp"

#include <system_error>

namespace zf::testing {

// Windows gives a test no second drive it may write to: the folder lies
// beside the test's own.
SecondFileSystemFolder::SecondFileSystemFolder(const std::filesystem::path& beside)
    : path_(beside / "zf-second-fs") {
  std::filesystem::create_directories(path_);
}

SecondFileSystemFolder::~SecondFileSystemFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace zf::testing
