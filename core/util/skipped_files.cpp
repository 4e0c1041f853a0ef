#include "core/util/skipped_files.hpp"

#include <fmt/format.h>

#include <unordered_set>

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

std::vector<std::string> first_mentions(const std::vector<std::string>& lines) {
  // Process cache: every line named so far, for the process's life; guarded
  // by its mutex. Never destroyed, so that a late command at exit is safe.
  static std::mutex* const lock = new std::mutex;
  static auto* const named = new std::unordered_set<std::string>;
  std::vector<std::string> fresh;
  std::lock_guard guard(*lock);
  for (const auto& line : lines) {
    if (named->insert(line).second) fresh.push_back(line);
  }
  return fresh;
}

SkippedFilesScope::SkippedFilesScope(SkippedFiles* collector) : previous_(t_collector) { t_collector = collector; }

SkippedFilesScope::~SkippedFilesScope() { t_collector = previous_; }

SkippedFiles* current_skipped_files() { return t_collector; }

void note_skipped_file(const std::filesystem::path& path, std::string_view reason) {
  if (t_collector != nullptr) t_collector->add(path, reason);
}

}  // namespace zf
