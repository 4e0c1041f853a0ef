#pragma once
// Writes the demo machine's Windows launchers and Legendary's install list:
//   launchers/ProgramData/GOG.com/Galaxy/storage/galaxy-2.0.db   GOG GALAXY's library
//   launchers/ProgramData/Battle.net/Agent/product.db            Battle.net's installs
//   launchers/AppData/Local/Amazon Games/Data/Games/Sql/GameInstallInfo.sqlite
//   launchers/drives/D/.GamingRoot and D/XboxGames/<game>/Content/...   the Xbox app
//   legendary/installed.json                                       one game Legendary installed
// With ZF_LAUNCHERS_HOME at <demo>/launchers, the launcher discovery takes
// those folders for ProgramData, LOCALAPPDATA and a drive root on Linux. The
// install folders the records name lie under `final_dir`/launchers/Games and
// are written too, each with a small file.
#include <filesystem>
#include <string>

#include "core/util/result.hpp"

namespace zf::demo {

Expected<void, std::string> write_demo_windows_launchers(const std::filesystem::path& out_dir,
                                                         const std::filesystem::path& final_dir);

}  // namespace zf::demo
