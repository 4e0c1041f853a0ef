// The Windows discovery of the other launchers under Wine (or Windows):
// registry entries written for the test, the program-data and local
// application-data folders pointed at a test folder, and a drive letter
// mapped to a test folder for the Xbox app's .GamingRoot.
#include "core/platforms/registry.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

#include "core/platforms/amazon_games.hpp"
#include "core/platforms/battlenet_products.hpp"
#include "core/platforms/gog_client_installs.hpp"
#include "core/platforms/gog_galaxy.hpp"
#include "core/platforms/launcher_folders.hpp"
#include "core/platforms/sqlite_test_support.hpp"
#include "core/platforms/test_support.hpp"
#include "core/platforms/ubisoft_installs.hpp"
#include "core/platforms/xbox_installs.hpp"
#include "core/util/env.hpp"
#include "core/util/path_text.hpp"
#include "core/util/wide_text.hpp"

namespace zf::platforms {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::TestDatabase;

// A key of the test's own under HKLM\SOFTWARE, deleted with its subkeys at
// the end.
class TestKey {
 public:
  TestKey() : path_(fmt::format("SOFTWARE\\Zenfold Test {}", ::GetCurrentProcessId())) {}
  ~TestKey() { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, widen(path_).c_str()); }

  void set(std::string_view subkey, std::string_view name, std::string_view text) const {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, widen(fmt::format("{}\\{}", path_, subkey)).c_str(), 0, nullptr, 0,
                                KEY_WRITE | KEY_WOW64_64KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring wide = widen(text);
    ::RegSetValueExW(key, widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                     static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
  }
  void set_number(std::string_view subkey, std::string_view name, DWORD number) const {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, widen(fmt::format("{}\\{}", path_, subkey)).c_str(), 0, nullptr, 0,
                                KEY_WRITE | KEY_WOW64_64KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(key, widen(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    ::RegCloseKey(key);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(WindowsDiscovery, RegistryKeysAndValuesReadBack) {
  TestKey key;
  key.set("Games\\1207664663", "gameName", "巫师 3");
  key.set_number("Games\\1207664663", "buildId", 51);
  key.set("Games\\42", "gameID", "42");
  EXPECT_EQ(registry_subkeys(RegistryRoot::LocalMachine, key.path() + "\\Games"),
            (std::vector<std::string>{"1207664663", "42"}));
  const auto values = registry_values(RegistryRoot::LocalMachine, key.path() + "\\Games\\1207664663");
  ASSERT_TRUE(values);
  EXPECT_EQ(values->at("gameName"), "巫师 3");
  EXPECT_EQ(values->at("buildId"), "51");
  EXPECT_FALSE(registry_values(RegistryRoot::LocalMachine, key.path() + "\\Nothing"));
  EXPECT_TRUE(registry_subkeys(RegistryRoot::LocalMachine, key.path() + "\\Nothing").empty());
}

TEST(WindowsDiscovery, GogClientInstallsFromTheRegistryAndTheInfoFile) {
  TestKey key;
  TempDir games;
  games.write("Witcher/goggame-1207664663.info", R"({"gameId":"1207664663","name":"Info Name"})");
  key.set("GOG.com\\Games\\1207664663", "gameID", "1207664663");
  key.set("GOG.com\\Games\\1207664663", "path", path_to_utf8(games.path() / "Witcher"));
  key.set("GOG.com\\Games\\1", "gameID", "1");
  key.set("GOG.com\\Games\\1", "dependsOn", "1207664663");
  const std::string games_key = key.path() + "\\GOG.com\\Games";
  const std::string_view keys[] = {"SOFTWARE\\Zenfold Test Missing", games_key};
  const SourceBatch batch = read_gog_client_installs_at(keys);
  ASSERT_EQ(batch.games.size(), 1u) << batch.note;
  EXPECT_EQ(batch.games[0].title, "Info Name");
  EXPECT_EQ(batch.games[0].install_dir, games.path() / "Witcher");
}

// The launcher writes its folders with forward slashes and a trailing one;
// the entries of an uninstalled game, of no folder and of no install id give
// nothing.
TEST(WindowsDiscovery, UbisoftInstallsFromTheRegistry) {
  TestKey key;
  TempDir games;
  std::filesystem::create_directories(games.path() / "Far Cry 5");
  std::string far_cry = path_to_utf8(games.path() / "Far Cry 5") + "/";
  std::replace(far_cry.begin(), far_cry.end(), '\\', '/');
  key.set("Ubisoft\\Installs\\1803", "InstallDir", far_cry);
  key.set("Ubisoft\\Installs\\4553", "InstallDir", path_to_utf8(games.path() / "Uninstalled"));
  key.set("Ubisoft\\Installs\\46", "Language", "zh-CN");
  key.set("Ubisoft\\Installs\\Launcher", "InstallDir", far_cry);
  const std::string installs_key = key.path() + "\\Ubisoft\\Installs";
  const std::string_view keys[] = {"SOFTWARE\\Zenfold Test Missing", installs_key};
  const SourceBatch batch = read_ubisoft_installs_at(keys);
  ASSERT_EQ(batch.games.size(), 1u) << batch.note;
  EXPECT_EQ(batch.games[0].media_key, "ubisoft|1803");
  EXPECT_EQ(batch.games[0].title, "Far Cry 5");
  EXPECT_EQ(batch.games[0].install_dir, games.path() / "Far Cry 5");
  EXPECT_EQ(batch.note, "Ubisoft Connect：本机装了 1 个游戏");
  EXPECT_EQ(batch.note_detail, "注册表 HKLM\\" + installs_key);
}

TEST(WindowsDiscovery, ProgramDataAndLocalAppDataLaunchers) {
  TempDir dir;
  ScopedEnv program_data("ProgramData", path_to_utf8(dir.path() / "ProgramData"));
  ScopedEnv local("LOCALAPPDATA", path_to_utf8(dir.path() / "Local"));
  {
    TestDatabase galaxy(dir.path() / "ProgramData/GOG.com/Galaxy/storage/galaxy-2.0.db");
    galaxy.exec("CREATE TABLE LibraryReleases(releaseKey TEXT); INSERT INTO LibraryReleases VALUES ('gog_7');");
    TestDatabase amazon(dir.path() / "Local/Amazon Games/Data/Games/Sql/GameInstallInfo.sqlite");
    amazon.exec("CREATE TABLE DbSet(Id TEXT, ProductTitle TEXT, InstallDirectory TEXT, Installed INTEGER);"
                "INSERT INTO DbSet VALUES ('amzn1.adg.product.1', 'One', 'C:\\One', 1);");
  }
  // An empty ProductDb message: Battle.net present with nothing installed.
  dir.write("ProgramData/Battle.net/Agent/product.db", "");
  EXPECT_EQ(read_gog_galaxy().games.size(), 1u);
  EXPECT_EQ(read_amazon_games().games.size(), 1u);
  const SourceBatch battlenet = read_battlenet_products();
  EXPECT_TRUE(battlenet.games.empty());
  EXPECT_NE(battlenet.note.find("Battle.net"), std::string::npos);
}

// scripts/windows/test.sh maps a drive letter of the Wine prefix to an empty
// folder of its run and names it in ZF_TEST_XBOX_DRIVE ("X:").
TEST(WindowsDiscovery, XboxGamesOnADriveLetterMappedToATestFolder) {
  const auto drive = env_var_nonblank("ZF_TEST_XBOX_DRIVE");
  if (!drive) GTEST_SKIP() << "no drive letter mapped for this run (scripts/windows/test.sh maps one)";
  const std::filesystem::path root = path_from_utf8(*drive + "\\");
  const std::vector<std::filesystem::path> roots = xbox_drive_roots();
  EXPECT_NE(std::find(roots.begin(), roots.end(), root), roots.end())
      << *drive;
  {
    std::ofstream marker(root / ".GamingRoot", std::ios::binary);
    marker << std::string("RGBX\x01\0\0\0X\0b\0\0\0", 14);
  }
  std::filesystem::create_directories(root / "Xb/Game/Content");
  std::ofstream(root / "Xb/Game/Content/MicrosoftGame.config")
      << R"(<Game><Identity Name="Contoso.Game"/><StoreId>9NTEST</StoreId></Game>)";
  const SourceBatch batch = read_xbox_installs();
  std::error_code error;
  std::filesystem::remove(root / ".GamingRoot", error);
  std::filesystem::remove_all(root / "Xb", error);
  ASSERT_EQ(batch.games.size(), 1u) << batch.note;
  EXPECT_EQ(batch.games[0].media_key, "xbox|9NTEST");
  EXPECT_EQ(batch.games[0].install_dir, root / "Xb" / "Game");
}

}  // namespace
}  // namespace zf::platforms
