#pragma once
// A folder for tests that need a second file system beside their own
// temporary folder. One implementation file per system: on Linux it lies
// under /dev/shm when that is a file system of its own (a memory one), on
// Windows, and wherever there is no such file system, inside the given folder.
#include <filesystem>

namespace zf::testing {

class SecondFileSystemFolder {
 public:
  // Creates the folder; `beside` is the test's own folder, whose file system
  // the new one must differ from, and where it falls back to.
  explicit SecondFileSystemFolder(const std::filesystem::path& beside);
  // Removes the folder with everything in it.
  ~SecondFileSystemFolder();
  SecondFileSystemFolder(const SecondFileSystemFolder&) = delete;
  SecondFileSystemFolder& operator=(const SecondFileSystemFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Whether the folder really is on another file system than `beside`.
  bool on_another_file_system() const { return another_; }

 private:
  std::filesystem::path path_;
  bool another_ = false;
};

}  // namespace zf::testing
