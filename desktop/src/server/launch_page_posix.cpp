#include <algorithm>
#include <vector>

#include "core/util/env.hpp"
#include "core/util/file.hpp"
#include "core/util/process.hpp"
#include "desktop/src/server/launch_page.hpp"

namespace zf {
namespace {

constexpr std::uint64_t kEntryLimit = 256 * 1024;

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// The folders desktop entries are looked up in, in order of precedence.
std::vector<std::filesystem::path> entry_folders() {
  std::vector<std::filesystem::path> folders;
  if (auto home = env_var_nonblank("XDG_DATA_HOME")) {
    folders.emplace_back(*home);
  } else if (auto user = env_var_nonblank("HOME")) {
    folders.push_back(std::filesystem::path(*user) / ".local" / "share");
  }
  const std::string dirs = env_var_nonblank("XDG_DATA_DIRS").value_or("/usr/local/share:/usr/share");
  std::size_t at = 0;
  while (at <= dirs.size()) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    if (end > at) folders.emplace_back(dirs.substr(at, end - at));
    at = end + 1;
  }
  return folders;
}

}  // namespace

bool default_browser_reads_private_files() {
  const auto answer = run_and_capture("xdg-settings", {"get", "default-web-browser"});
  if (!answer || answer->exit_code != 0) return true;
  const std::string name = trimmed(answer->standard_output);
  if (name.empty() || name.find('/') != std::string::npos || !name.ends_with(".desktop")) return true;
  for (const auto& folder : entry_folders()) {
    const auto entry = folder / "applications" / name;
    auto text = read_file_limited(entry, kEntryLimit);
    if (text) return !desktop_entry_is_confined(entry, *text);
  }
  return true;
}

}  // namespace zf
