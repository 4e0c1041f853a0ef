#pragma once
// Writes the demo machine's Linux launchers under <out_dir>/launchers, a
// home folder that ZF_LAUNCHERS_HOME points the launcher discovery at:
//   .local/share/lutris/pga.db   Lutris's games table
//   .config/itch/db/butler.db    the itch app's caves, games, install locations
//   .config/heroic/              Heroic's GOG and Amazon store files
// The databases are written through SQLite with the launchers' own schemas;
// the install folders they name lie under `final_dir`/launchers/Games and are
// written (one small file each) under <out_dir>/launchers/Games.
#include <filesystem>
#include <string>

#include "core/util/result.hpp"

namespace zf::demo {

Expected<void, std::string> write_demo_launchers(const std::filesystem::path& out_dir,
                                                 const std::filesystem::path& final_dir);

}  // namespace zf::demo
