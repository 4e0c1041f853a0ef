#include "core/testing/second_file_system.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <random>
#include <string>
#include <system_error>

namespace zf::testing {
namespace {

// The device of `path`'s file system; 0 when it cannot be told.
dev_t device_of(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_dev : 0;
}

}  // namespace

SecondFileSystemFolder::SecondFileSystemFolder(const std::filesystem::path& beside) {
  const std::filesystem::path memory = "/dev/shm";
  const dev_t own = device_of(beside);
  another_ = std::filesystem::is_directory(memory) && own != 0 && device_of(memory) != own;
  // The process id and a random part keep the folders of tests running at
  // the same time apart.
  std::random_device random;
  const std::string name = fmt::format("zf-second-fs-{}-{:08x}", ::getpid(), random());
  path_ = another_ ? memory / name : beside / name;
  std::filesystem::create_directories(path_);
}

SecondFileSystemFolder::~SecondFileSystemFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace zf::testing
