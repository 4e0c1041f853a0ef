/*
 * Checks, against the real registry of the current user, how a folder stored as SteamPath becomes
 * a candidate and when discovery picks it. The fixture clears the relevant variables before a
 * test; the test then builds small Steam roots in a temporary folder, points the registry or
 * variables at them, and reads back the candidate list or the chosen root. The registry value is
 * shared by all processes of the user, so tests running at the same time would overwrite each
 * other's entry.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "core/steam/root.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/env.hpp"
#include "core/util/path_text.hpp"
#include "core/util/wide_text.hpp"

namespace zf::steam {
namespace {

namespace fs = std::filesystem;

// Runs with none of the variables the discovery reads, and with the Steam
// client's registry value set by the test; both are restored afterwards.
class RegistryRoot : public ::testing::Test {
 protected:
  // SetUp saves just these names and TearDown restores from that list, so a test may change them
  // freely but must clear any other variable itself.
  static constexpr const char* kVars[] = {"STEAM_ROOT", "STEAM_PATH", "HOME", "USERPROFILE",
                                          "ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"};
  static constexpr const wchar_t* kKey = L"Software\\Valve\\Steam";

  void SetUp() override {
    for (const char* name : kVars) {
      // Saved before it is cleared; a variable that was not set is kept as nullopt, which unsets
      // it again in TearDown.
      saved_.emplace_back(name, env_var(name));
      set_env_var(name, std::nullopt);
    }
    // The default install folders must not exist under these names.
    set_env_var("ProgramFiles(x86)", path_to_utf8(dir_ / "no-pf86"));
    set_env_var("ProgramFiles", path_to_utf8(dir_ / "no-pf"));
    // The size is in bytes, not characters: 2048 for 1024 two-byte characters.
    DWORD size = sizeof old_value_;
    had_value_ = ::RegGetValueW(HKEY_CURRENT_USER, kKey, L"SteamPath", RRF_RT_REG_SZ, nullptr, old_value_, &size) ==
                 ERROR_SUCCESS;
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) set_env_var(name, value);
    if (had_value_) {
      set_steam_path(old_value_);
    } else {
      ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"SteamPath");
    }
  }

  void set_steam_path(const std::wstring& value, DWORD type = REG_SZ) {
    // The byte count includes the terminating null, as the registry expects for strings: "ab" is
    // stored as (2 + 1) * 2 = 6 bytes.
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"SteamPath", type, value.c_str(),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }

  // A Steam root with the login-users file and a library list (score 5).
  fs::path make_root(const std::string& name) {
    // Converted explicitly because a std::string given to a Windows path is read in the ANSI code
    // page, which would garble a name such as 游戏.
    const fs::path root = dir_ / path_from_utf8(name);
    zf::testing::write_file(root / "config/loginusers.vdf", "\"users\" {}");
    zf::testing::write_file(root / "config/libraryfolders.vdf", "\"libraryfolders\" {}");
    return root;
  }

  zf::testing::TempDir dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  wchar_t old_value_[1024] = {};
  bool had_value_ = false;
};

TEST_F(RegistryRoot, TheClientsOwnEntryIsFoundWithSourceRegistry) {
  // The non-ASCII name also exercises the conversion to UTF-16 for the registry and back to UTF-8.
  const fs::path root = make_root("游戏/Steam");
  // The client writes its folder in lower case with forward slashes.
  set_steam_path(widen(path_to_utf8(root)));
  const auto found = discover_steam_root();
  ASSERT_TRUE(found.has_value()) << found.error().detail;
  EXPECT_EQ(found->source, RootSource::Registry);
  EXPECT_EQ(found->path, normalize_root_path(path_to_utf8(root)));
  const auto info = steam_root_info();
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ((*info)["source"], "registry");
  EXPECT_EQ((*info)["markers"]["score"], 5);
}

TEST_F(RegistryRoot, AnExpandableEntryIsExpanded) {
  const fs::path root = make_root("expanded/Steam");
  set_env_var("ZF_TEST_STEAM_PARENT", path_to_utf8(dir_ / "expanded"));
  set_steam_path(L"%ZF_TEST_STEAM_PARENT%/Steam", REG_EXPAND_SZ);
  // Expansion happens while the registry is read, so the variable must still be set here. It is
  // cleared before the assertions, since a failing ASSERT leaves the test at once.
  const auto list = root_candidates(false);
  set_env_var("ZF_TEST_STEAM_PARENT", std::nullopt);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], (RootCandidate{normalize_root_path(path_to_utf8(root)), RootSource::Registry}));
}

TEST_F(RegistryRoot, ComesAfterTheEnvironmentAndTheInstallFolders) {
  const fs::path by_env = make_root("env-root");
  const fs::path by_registry = make_root("registry-root");
  set_steam_path(widen(path_to_utf8(by_registry)));
  set_env_var("STEAM_ROOT", path_to_utf8(by_env));
  set_env_var("USERPROFILE", path_to_utf8(dir_.path()));
  set_env_var("LOCALAPPDATA", path_to_utf8(dir_ / "local"));
  const auto list = root_candidates(true, path_to_utf8(dir_.path()));
  // STEAM_ROOT comes first and the registry last, which leaves three entries between them.
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].source, RootSource::Env);
  EXPECT_EQ(list[3].source, RootSource::Platform);
  EXPECT_EQ(list[4], (RootCandidate{normalize_root_path(path_to_utf8(by_registry)), RootSource::Registry}));
  // Equal scores: the earlier candidate wins.
  const auto found = discover_steam_root();
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->source, RootSource::Env);
}

TEST_F(RegistryRoot, IsConsultedWithoutAHomeFolder) {
  const fs::path root = make_root("no-home");
  set_steam_path(widen(path_to_utf8(root)));
  const auto list = root_candidates(false);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].source, RootSource::Registry);
}

TEST_F(RegistryRoot, AnEntryThatDuplicatesAnInstallFolderKeepsThatSource) {
  const fs::path program_files = dir_ / "pf";
  make_root("pf/Steam");
  set_env_var("ProgramFiles", path_to_utf8(program_files));
  set_env_var("USERPROFILE", path_to_utf8(dir_.path()));
  // Same folder, other letter case.
  std::string upper = path_to_utf8(program_files / "STEAM");
  set_steam_path(widen(upper));
  const auto found = discover_steam_root();
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->source, RootSource::Platform);
}

TEST_F(RegistryRoot, WithoutTheEntryNothingIsAdded) {
  ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"SteamPath");
  // With the value gone the first registry query fails, and the list is returned empty.
  EXPECT_TRUE(system_root_candidates().empty());
}

}  // namespace
}  // namespace zf::steam
