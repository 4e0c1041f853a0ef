#pragma once
// Reading the Windows registry, where some launchers list their installs; one
// implementation file per system (registry_windows.cpp; registry_posix.cpp,
// where there is no registry and every key is absent). Names and values
// cross as UTF-8.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zf::platforms {

enum class RegistryRoot { LocalMachine, CurrentUser };

// One key's values: text values (REG_SZ, and REG_EXPAND_SZ as written) as
// they are, DWORD and QWORD values in decimal; other kinds are left out.
using RegistryValues = std::map<std::string, std::string>;

// The names of the subkeys of `path` under `root` (at most 10,000), in the
// registry's order; empty when the key does not exist or cannot be read.
// `path` uses backslashes ("SOFTWARE\\GOG.com\\Games"); the 64-bit view is
// read.
std::vector<std::string> registry_subkeys(RegistryRoot root, std::string_view path);

// The values of the key `path`, or none when it does not exist.
std::optional<RegistryValues> registry_values(RegistryRoot root, std::string_view path);

}  // namespace zf::platforms
