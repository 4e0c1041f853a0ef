#pragma once
// A test machine for the library's readers: a Steam root with a second
// library folder beside it, written in a few verbs. Included by the tests of
// the library folders, the app manifests, the account and the join.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/steam/library.hpp"
#include "core/testing/appinfo_writer.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/testing/vdf_text.hpp"
#include "core/util/file.hpp"

namespace zf::steam {

inline std::filesystem::path library_testdata(const char* name) {
  return std::filesystem::path(ZF_TESTDATA_DIR) / "library" / name;
}

inline std::string read_library_testdata(const char* name) { return read_file(library_testdata(name)).value(); }

class LibraryScanTest : public ::testing::Test {
 protected:
  std::filesystem::path root() const { return dir_ / "Steam"; }
  std::filesystem::path library() const { return dir_ / "Library"; }

  // One folder entry of a libraryfolders.vdf with the given apps.
  static std::string folder(std::string_view index, const std::filesystem::path& path,
                            std::vector<std::uint32_t> appids) {
    std::string apps;
    for (const auto appid : appids) apps += fmt::format("\"{}\" \"1\"\n", appid);
    // Forward slashes on every system: a backslash would start an escape.
    return fmt::format("\"{}\" {{ \"path\" \"{}\" \"apps\" {{ {} }} }}\n", index, path.generic_string(), apps);
  }
  void config_folders(const std::string& entries) {
    zf::testing::write_file(root() / "config" / "libraryfolders.vdf", "\"libraryfolders\" {\n" + entries + "}\n");
  }
  void steamapps_folders(const std::string& entries) {
    zf::testing::write_file(root() / "steamapps" / "libraryfolders.vdf", "\"libraryfolders\" {\n" + entries + "}\n");
  }
  void manifest_body(const std::filesystem::path& folder, std::uint32_t file_appid, const std::string& body) {
    zf::testing::write_file(folder / "steamapps" / fmt::format("appmanifest_{}.acf", file_appid),
                            "\"AppState\" {\n" + body + "}\n");
  }
  void manifest(const std::filesystem::path& folder, std::uint32_t appid, std::string_view name = "Game") {
    manifest_body(folder, appid, fmt::format("\"appid\" \"{}\" \"name\" \"{}\" \"installdir\" \"Dir{}\" \"SizeOnDisk\" \"{}\"\n",
                                        appid, name, appid, appid * 100));
  }
  void login_users(const std::string& entries) {
    zf::testing::write_file(root() / "config" / "loginusers.vdf", "\"users\" {\n" + entries + "}\n");
  }
  static std::string user(std::uint32_t account, std::string_view auto_login, std::uint64_t stamp) {
    return fmt::format("\"{}\" {{ \"AutoLogin\" \"{}\" \"timestamp\" \"{}\" }}\n",
                       76561197960265728ull + account, auto_login, stamp);
  }
  // Play time for account 1 (made the login account).
  void playtimes(const std::string& apps) {
    login_users(user(1, "1", 1));
    zf::testing::write_file(root() / "userdata" / "1" / "config" / "localconfig.vdf",
                            "\"UserLocalConfigStore\" { \"Software\" { \"Valve\" { \"Steam\" { \"apps\" {\n" + apps +
                                "} } } } }\n");
  }
  static std::string playtime(std::uint32_t appid, std::uint64_t minutes, std::uint64_t last_played) {
    return fmt::format("\"{}\" {{ \"Playtime\" \"{}\" \"LastPlayed\" \"{}\" }}\n", appid, minutes, last_played);
  }
  void app_info(std::vector<zf::testing::AppInfoRecord> records) {
    zf::testing::AppInfoFile file;
    file.records = std::move(records);
    zf::testing::write_file(root() / "appcache" / "appinfo.vdf", zf::testing::write_app_info(file));
  }
  std::vector<std::uint32_t> appids() const {
    std::vector<std::uint32_t> ids;
    for (const auto& game : scan_library(root()).games) ids.push_back(game.appid);
    return ids;
  }
  SteamGame game(std::uint32_t appid) const {
    for (auto& game : scan_library(root()).games) {
      if (game.appid == appid) return game;
    }
    ADD_FAILURE() << "no game " << appid;
    return {};
  }

  zf::testing::TempDir dir_;
};

}  // namespace zf::steam
