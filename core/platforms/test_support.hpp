#pragma once
// Helpers for the platform tests: environment variables set for one scope and
// throw-away folders. Header-only so that only tests include it.
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace zf::platforms::testing {

// Sets (or unsets, with none) an environment variable and restores the old
// value when it goes out of scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A fresh folder under the system's temporary folder, removed with its
// content at the end of the scope.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("zf-platforms-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes `content` to `relative` (folders created as needed) and returns the
  // full path.
  std::filesystem::path write(const std::filesystem::path& relative, std::string_view content) const {
    const auto full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return full;
  }

  std::filesystem::path copy_in(const std::filesystem::path& from, const std::filesystem::path& relative) const {
    const auto full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::filesystem::copy_file(from, full, std::filesystem::copy_options::overwrite_existing);
    return full;
  }

 private:
  std::filesystem::path path_;
};

// A JSON text padded with blanks to exactly `size` bytes (the text must be
// shorter).
inline std::string padded_json(std::string_view json, std::size_t size) {
  std::string text(json);
  text.append(size - text.size(), ' ');
  return text;
}

}  // namespace zf::platforms::testing
