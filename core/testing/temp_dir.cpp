/*
 * Creates a uniquely named folder below the system's temporary one, deletes it with the object,
 * and writes test files with their parent folders.
 */
#include "core/testing/temp_dir.hpp"

#include <fmt/format.h>

#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/util/path_text.hpp"

namespace zf::testing {

// A random name, created only when it is new (create_directory says so), as
// mkdtemp does on every system.
TempDir::TempDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Two 32-bit draws padded to eight hex digits each give a 16-digit suffix.
    auto candidate = base / fmt::format("zf-test-{:08x}{:08x}", random(), random());
    std::error_code error;
    // False for a name already taken as well as for an error; both lead to another draw, up to 100
    // in all.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path_to_utf8(path));
}

}  // namespace zf::testing
