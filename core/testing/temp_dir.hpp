#pragma once
// A fresh folder for one test, removed with everything in it when the object
// goes away, and a helper that writes a file creating its parent folders.
#include <filesystem>
#include <string_view>

namespace zf::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

 private:
  std::filesystem::path path_;
};

// Writes `bytes` to `path`, creating missing parent folders; throws on failure
// (a test set-up that cannot write its files has nothing to test).
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zf::testing
