#pragma once
// Putting a verified package in place.
//
// On Linux and other POSIX systems the package is the program's new
// executable and replaces the running one. On Windows it is an installer,
// started in passive mode (a progress window, no questions).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/util/process.hpp"
#include "core/util/result.hpp"

namespace zf::updater {

// How Windows installers are started: a progress window, no questions.
inline constexpr std::string_view kWindowsInstallMode = "passive";

// The path of the running executable, links resolved.
inline Expected<std::filesystem::path, std::string> current_executable_path() { return running_executable_path(); }

// Writes `contents` to a new file beside `target`, gives it the permissions
// of `target` plus execute wherever read is allowed (0755 when `target` does
// not exist) and renames it over
// `target`, so that readers see either the old file or the whole new one. On
// any failure the new file is removed and `target` is left as it was.
Expected<void, std::string> replace_executable(const std::filesystem::path& target,
                                               std::span<const std::uint8_t> contents);

// Where dpkg keeps the lists of the files each package installed.
inline constexpr std::string_view kDpkgInfoDir = "/var/lib/dpkg/info";
// The name of the Debian package that installs the program.
inline constexpr std::string_view kDebianPackageName = "zenfold-desktop";

// True when the system's package manager looks after `executable`, so that
// replacing it here would be overwritten or refused: the file list of
// kDebianPackageName in `package_database` names it (or a link to it), or this process may not
// put a new file in its folder. Always false on Windows, whose installer
// runs with the rights it needs.
bool is_package_managed(const std::filesystem::path& executable, const std::filesystem::path& package_database);

// Whether install_package puts the package in place of the executable
// (POSIX systems) rather than starting it as an installer (Windows).
bool package_replaces_executable();

struct InstallTarget {
  std::filesystem::path executable;  // replaced on POSIX systems
  std::string package_url;           // names the installer's type on Windows
};

// Installs a package that has already been verified: replace_executable on
// POSIX systems, the passive installer on Windows.
Expected<void, std::string> install_package(const InstallTarget& target, std::span<const std::uint8_t> package);

// Removes what earlier updates left in the temporary folder (the installers
// install_package wrote on Windows); nothing elsewhere. Failures are ignored.
void remove_leftover_update_files();

}  // namespace zf::updater
