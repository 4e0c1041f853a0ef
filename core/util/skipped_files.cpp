#include "core/util/skipped_files.hpp"

#include <fmt/format.h>

namespace zf {
namespace {

// The collector of each thread; set only by SkippedFilesScope.
thread_local SkippedFiles* t_collector = nullptr;

}  // namespace

void SkippedFiles::add(const std::filesystem::path& path, std::string_view reason) {
  std::string line = fmt::format("跳过 {}（{}）", path.string(), reason);
  std::lock_guard guard(lock_);
  lines_.push_back(std::move(line));
}

std::vector<std::string> SkippedFiles::lines() const {
  std::lock_guard guard(lock_);
  return lines_;
}

SkippedFilesScope::SkippedFilesScope(SkippedFiles* collector) : previous_(t_collector) { t_collector = collector; }

SkippedFilesScope::~SkippedFilesScope() { t_collector = previous_; }

SkippedFiles* current_skipped_files() { return t_collector; }

void note_skipped_file(const std::filesystem::path& path, std::string_view reason) {
  if (t_collector != nullptr) t_collector->add(path, reason);
}

}  // namespace zf
