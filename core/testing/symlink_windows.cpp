/*
 * Makes links with the Win32 call, confirms each one by reading its attributes back, and probes a
 * folder by making a link there and removing it.
 */
#include <windows.h>

#include <system_error>

#include "core/testing/symlink.hpp"

namespace zf::testing {

bool make_symlink(const std::filesystem::path& target, const std::filesystem::path& at) {
  std::error_code error;
  // A relative target counts from the link's folder, not from the working directory, so it is
  // joined to that folder before the test below.
  const auto resolved = target.is_absolute() ? target : at.parent_path() / target;
  DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  // Windows has separate file and directory links; a missing target is no directory and gets a
  // file link.
  if (std::filesystem::is_directory(resolved, error)) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
  // Windows takes only backslashes inside a link's target.
  const auto target_text = target.lexically_normal().make_preferred();
  if (!::CreateSymbolicLinkW(at.c_str(), target_text.c_str(), flags)) return false;
  // The link's own attributes (GetFileAttributesW does not follow it).
  const DWORD attributes = ::GetFileAttributesW(at.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool can_make_symlinks(const std::filesystem::path& folder) {
  const auto probe = folder / "zf-symlink-probe";
  const bool made = make_symlink("zf-symlink-target", probe);
  if (made) ::DeleteFileW(probe.c_str());
  return made;
}

}  // namespace zf::testing
