#pragma once
// Files that a reader leaves out because they are not regular files or are
// larger than the cap of their kind. Leaving one out never changes the shape
// of a result; it is only named, so that the user can see why something is
// missing. A command collects the names of its thread (and of the helper
// threads it hands the collection to) and writes one diagnostic line each.
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zf {

class SkippedFiles {
 public:
  // Safe to call from several threads at once.
  void add(const std::filesystem::path& path, std::string_view reason);
  // "跳过 <path>（<reason>）" for every file added, in the order added.
  std::vector<std::string> lines() const;

 private:
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
};

// While alive, the files that readers on this thread leave out are added to
// `collector` (none: they are not collected). Scopes nest; the previous
// collector comes back when a scope ends.
class SkippedFilesScope {
 public:
  explicit SkippedFilesScope(SkippedFiles* collector);
  ~SkippedFilesScope();
  SkippedFilesScope(const SkippedFilesScope&) = delete;
  SkippedFilesScope& operator=(const SkippedFilesScope&) = delete;

 private:
  SkippedFiles* previous_;
};

// The lines of `lines` not yet named by this process, each once, in order:
// a folder full of special files is named on the first command that meets
// it, not on every one. The lines named are kept for the process's life.
std::vector<std::string> first_mentions(const std::vector<std::string>& lines);

// The collector of the calling thread, or none; handed to helper threads.
SkippedFiles* current_skipped_files();

// Adds a file to the calling thread's collector, if there is one.
void note_skipped_file(const std::filesystem::path& path, std::string_view reason);

}  // namespace zf
