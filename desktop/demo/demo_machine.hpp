#pragma once
// Writes the demo machine: a Steam installation with two library folders, an
// Epic Games Launcher manifest folder, a Legendary configuration folder, the
// Linux launchers' files and three library-export files, all from the data in
// demo_catalog.hpp and demo_launchers.cpp. The output is the same byte for
// byte on every run.
//
// Layout under the demo folder:
//   steam/            the Steam root (STEAM_ROOT)
//   steam-library/    the second Steam library folder
//   ProgramData/      Epic/EpicGamesLauncher/Data/Manifests (ProgramData)
//   legendary/        metadata/ (LEGENDARY_CONFIG_PATH)
//   launchers/        Lutris, itch and Heroic files (ZF_LAUNCHERS_HOME), see demo_launchers.hpp
//   exports/          epic-library.json, ubisoft-library.json, ea-library.json
#include <filesystem>
#include <string>

#include "core/util/result.hpp"

namespace zf::demo {

// `out_dir` is where the files are written now; `final_dir` is the folder
// they will be read from (the library-folder list names absolute paths), which
// differs from `out_dir` when installing into a staging folder.
Expected<void, std::string> write_demo_machine(const std::filesystem::path& out_dir,
                                               const std::filesystem::path& final_dir);

}  // namespace zf::demo
