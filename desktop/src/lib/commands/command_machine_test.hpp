#pragma once
// A machine of its own for a command test: Steam, the home folder,
// ProgramData, Legendary's folder and the configuration folders all point
// into one temporary folder, so the readers the commands call find only what
// the test writes there.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/nettest/scoped_env.hpp"
#include "core/testing/temp_dir.hpp"

namespace zf {

class CommandMachineTest : public ::testing::Test {
 protected:
  CommandMachineTest()
      : steam_root_("STEAM_ROOT", (dir_.path() / "Steam").string()),
        steam_path_("STEAM_PATH", std::nullopt),
        home_("HOME", (dir_.path() / "home").string()),
        profile_("USERPROFILE", (dir_.path() / "home").string()),
        program_data_("ProgramData", (dir_.path() / "ProgramData").string()),
        legendary_("LEGENDARY_CONFIG_PATH", (dir_.path() / "legendary").string()),
        xdg_config_("XDG_CONFIG_HOME", (dir_.path() / "config").string()),
        app_data_("APPDATA", (dir_.path() / "config").string()) {}

  void write(const std::filesystem::path& relative, std::string_view text) {
    zf::testing::write_file(dir_.path() / relative, text);
  }

  zf::testing::TempDir dir_;
  nettest::ScopedEnv steam_root_, steam_path_, home_, profile_, program_data_, legendary_, xdg_config_, app_data_;
};

}  // namespace zf
