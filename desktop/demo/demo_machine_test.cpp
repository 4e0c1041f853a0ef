#include "desktop/demo/demo_machine.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "core/platforms/amazon_games.hpp"
#include "core/platforms/battlenet_products.hpp"
#include "core/platforms/gog_galaxy.hpp"
#include "core/platforms/heroic_stores.hpp"
#include "core/platforms/itch_caves.hpp"
#include "core/platforms/legendary_metadata.hpp"
#include "core/platforms/launcher_storage.hpp"
#include "core/platforms/lutris_library.hpp"
#include "core/platforms/xbox_installs.hpp"
#include "core/steam/achievements_overview.hpp"
#include "core/steam/vdf.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/file.hpp"
#include "core/util/json.hpp"
#include "desktop/demo/demo_achievement_counts.hpp"
#include "desktop/demo/demo_catalog.hpp"

namespace zf::demo {
namespace {
namespace fs = std::filesystem;

// The keys are relative paths with forward slashes, so trees from different folders can be
// compared and names look the same on Windows.
std::map<std::string, std::string> read_tree(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), dir).generic_string()] = read_file(entry.path()).value();
  }
  return files;
}

// Reads the lowest byte first in memory, so 29 44 56 07 gives 0x07564429. The cast stops bytes of
// 0x80 and above from being sign-extended into the higher bits. Callers make sure that four bytes
// are there.
std::uint32_t le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::string fmt_path(const char* library, std::string_view appid) {
  return std::string(library) + "/steamapps/appmanifest_" + std::string(appid) + ".acf";
}

class DemoMachineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    temp_ = new zf::testing::TempDir;
    base_ = temp_->path();
    // The staging folder and the final folder differ on purpose, so a test can see which of them
    // ends up in the library list.
    ASSERT_TRUE(write_demo_machine(base_ / "staging", "/opt/zenfold/demo").has_value());
    files_ = new std::map<std::string, std::string>(read_tree(base_ / "staging"));
  }
  static void TearDownTestSuite() {
    delete files_;
    delete temp_;
  }
  // A missing name is recorded as a failure without ending the test, as the fatal macros cannot be
  // used in a function that returns a value. The empty string is static so that the returned
  // reference stays valid.
  const std::string& file(const std::string& name) {
    auto found = files_->find(name);
    if (found == files_->end()) ADD_FAILURE() << "missing " << name;
    static const std::string empty;
    return found == files_->end() ? empty : found->second;
  }

  static inline zf::testing::TempDir* temp_ = nullptr;
  static inline fs::path base_;
  static inline std::map<std::string, std::string>* files_ = nullptr;
};

TEST_F(DemoMachineTest, SameBytesOnEveryRun) {
  // The final folder must be the same as in the fixture, because its path is part of the output.
  ASSERT_TRUE(write_demo_machine(base_ / "again", "/opt/zenfold/demo").has_value());
  EXPECT_EQ(read_tree(base_ / "again"), *files_);
}

TEST_F(DemoMachineTest, LibraryFoldersNameTheFinalLocation) {
  for (const char* list : {"steam/config/libraryfolders.vdf", "steam/steamapps/libraryfolders.vdf"}) {
    auto folders = steam::parse_kv(file(list));
    ASSERT_TRUE(folders.has_value()) << list;
    ASSERT_EQ(folders->size(), 2u);
    EXPECT_EQ(steam::kv_str(steam::kv_child(*steam::kv_child(*folders, "0"), "path")), "/opt/zenfold/demo/steam");
    EXPECT_EQ(steam::kv_str(steam::kv_child(*steam::kv_child(*folders, "1"), "path")),
              "/opt/zenfold/demo/steam-library");
  }
}

// Goes from the library list to the manifests, then compares the count with the catalogue, so an
// installed app missing from the list is noticed too.
TEST_F(DemoMachineTest, EveryListedAppHasItsManifest) {
  auto folders = steam::parse_kv(file("steam/config/libraryfolders.vdf"));
  ASSERT_TRUE(folders.has_value());
  const char* library_dirs[] = {"steam", "steam-library"};
  std::size_t manifests = 0;
  for (std::size_t index = 0; index < 2; ++index) {
    const auto* apps = steam::kv_child(folders->at(index).value, "apps");
    ASSERT_NE(apps, nullptr);
    for (const auto& app : *apps->object()) {
      const auto manifest = steam::parse_kv(file(fmt_path(library_dirs[index], app.key)));
      ASSERT_TRUE(manifest.has_value()) << app.key;
      EXPECT_EQ(steam::kv_str(steam::kv_child(*manifest, "appid")), app.key);
      ++manifests;
    }
  }
  std::size_t installed = 0;
  for (const DemoApp& app : demo_apps()) installed += app.folder != Folder::NotInstalled;
  EXPECT_EQ(manifests, installed);
}

TEST_F(DemoMachineTest, LoginAndLocalConfigurationParse) {
  auto users = steam::parse_kv(file("steam/config/loginusers.vdf"));
  ASSERT_TRUE(users.has_value());
  EXPECT_EQ(users->size(), 2u);
  const std::string config = "steam/userdata/" + std::to_string(kMainAccount) + "/config/localconfig.vdf";
  auto local = steam::parse_kv(file(config));
  ASSERT_TRUE(local.has_value());
  const steam::KvValue* apps = steam::kv_child(*local, "Software");
  // Once a level is missing the pointer stays null, so the assertion below reports it instead of a
  // crash here.
  for (const char* key : {"Valve", "Steam", "apps"}) apps = apps ? steam::kv_child(*apps, key) : nullptr;
  ASSERT_NE(apps, nullptr);
  std::size_t played = 0;
  for (const DemoApp& app : demo_apps()) played += app.last_played_days >= 0;
  EXPECT_EQ(apps->object()->size(), played);
}

TEST_F(DemoMachineTest, AppInfoHasTheKeyTableLayout) {
  const std::string& bytes = file("steam/appcache/appinfo.vdf");
  // The file header takes 16 bytes and the fixed part of a record 68, so a file with one real
  // record is longer than 84.
  ASSERT_GT(bytes.size(), 84u);
  EXPECT_EQ(le32(bytes, 0), 0x07564429u);
  // The table offset is a 64-bit number, read as two halves with the lower one first.
  const std::uint64_t table = le32(bytes, 8) | (static_cast<std::uint64_t>(le32(bytes, 12)) << 32);
  ASSERT_LT(table + 4, bytes.size());
  // The declared key count matches the NUL-terminated strings that follow,
  // and every key is stored once (records refer to the first one).
  std::set<std::string> keys;
  std::size_t strings = 0;
  // Skips the four-byte key count, then moves from one terminating NUL to the next.
  for (std::size_t start = table + 4; start < bytes.size(); ++strings) {
    const std::size_t end = bytes.find('\0', start);
    ASSERT_NE(end, std::string::npos);
    keys.insert(bytes.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(le32(bytes, table), strings);
  // A set drops duplicates, so equal sizes mean that no key is stored twice.
  EXPECT_EQ(keys.size(), strings);
  EXPECT_TRUE(keys.contains("schinese"));
  EXPECT_EQ(bytes.back(), '\0');
  EXPECT_EQ(le32(bytes, table - 4), 0u);  // the record list ends with appid 0
}

TEST_F(DemoMachineTest, CloudStorageHoldsFiveCollectionsOneDynamic) {
  const Json entries = Json::parse(file("steam/userdata/" + std::to_string(kMainAccount) +
                                        "/config/cloudstorage/cloud-storage-namespace-1.json"));
  int live = 0;
  int dynamic = 0;
  int user_made = 0;
  for (const Json& entry : entries) {
    const std::string key = entry.at(0).get<std::string>();
    // Leaves out plain settings and the deleted collection, which has no value to parse.
    if (key.rfind("user-collections.", 0) != 0 || entry.at(1).contains("is_deleted")) continue;
    const Json collection = Json::parse(entry.at(1).at("value").get<std::string>());
    ++live;
    dynamic += collection.contains("filterSpec");
    // The prefix separates three of the five collections from the two whose ids begin differently.
    user_made += collection.at("id").get<std::string>().rfind("uc-", 0) == 0;
    EXPECT_FALSE(collection.at("added").empty()) << key;
  }
  EXPECT_EQ(live, 5);
  EXPECT_EQ(dynamic, 1);
  EXPECT_EQ(user_made, 3);
}

TEST_F(DemoMachineTest, AchievementCachesForThreeGames) {
  for (const DemoAchievementGame& game : demo_achievement_games()) {
    const std::string schema = file("steam/appcache/stats/UserGameStatsSchema_" + std::to_string(game.appid) + ".bin");
    const std::string progress = file("steam/appcache/stats/UserGameStats_" + std::to_string(kMainAccount) + "_" +
                                      std::to_string(game.appid) + ".bin");
    // One top-level section, closed, plus the closing byte of the nameless level.
    ASSERT_GE(schema.size(), 4u);
    EXPECT_EQ(schema.front(), '\0');
    EXPECT_EQ(schema.substr(schema.size() - 2), std::string("\x08\x08", 2));
    // The length is given because the literal starts with a NUL and would otherwise be empty. One
    // type byte, five letters and the closing NUL make 7.
    EXPECT_EQ(progress.substr(0, 7), std::string("\0cache\0", 7));
  }
  EXPECT_EQ(demo_achievement_games().size(), 3u);
}

TEST_F(DemoMachineTest, AchievementOverviewOfTheDemo) {
  // Reads the files from disk rather than from the shared map, so it also depends on their names
  // and places.
  const auto overview = steam::read_achievement_overview(base_ / "staging" / "steam");
  EXPECT_EQ(overview.apps.size(), demo_achievement_games().size() + demo_counted_achievement_games().size());
  EXPECT_EQ(overview.unreadable, 1u);
  std::map<std::uint32_t, steam::AchievementSummary> by_appid;
  for (const auto& app : overview.apps) by_appid[app.appid] = app;
  const auto counts = [&](std::uint32_t appid) {
    // The order is total, unlocked, locked, unknown, and the last three add up to the first: 81 =
    // 30 + 19 + 32. The operator adds an empty summary for an appid it does not find, so the
    // damaged app must not pass through here before the contains check below.
    const auto& app = by_appid[appid];
    return std::vector<std::uint32_t>{app.total, app.unlocked, app.locked, app.unknown};
  };
  EXPECT_EQ(counts(1245620), (std::vector<std::uint32_t>{42, 40, 2, 0}));
  EXPECT_EQ(counts(2358720), (std::vector<std::uint32_t>{81, 30, 19, 32}));
  EXPECT_EQ(counts(292030), (std::vector<std::uint32_t>{78, 78, 0, 0}));
  EXPECT_EQ(counts(294100), (std::vector<std::uint32_t>{0, 0, 0, 0}));
  EXPECT_EQ(counts(250900), (std::vector<std::uint32_t>{637, 320, 317, 0}));
  // The hand-written games keep their own counts.
  EXPECT_EQ(counts(413150), (std::vector<std::uint32_t>{14, 8, 4, 2}));
  EXPECT_FALSE(by_appid.contains(kDamagedAchievementApp));
  // Unlock times count back from kDemoNow, so none may lie after it.
  EXPECT_LE(*by_appid[1245620].last_unlock_at, kDemoNow);
}

TEST_F(DemoMachineTest, LauncherAndExportFilesAreJson) {
  std::size_t items = 0;
  std::size_t metadata = 0;
  for (const auto& [name, text] : *files_) {
    if (name.ends_with(".item")) {
      ++items;
      EXPECT_TRUE(Json::parse(text).contains("CatalogItemId")) << name;
    }
    if (name.starts_with("legendary/metadata/")) {
      ++metadata;
      EXPECT_TRUE(Json::parse(text).contains("app_title")) << name;
    }
  }
  // Lower bounds leave room for more games in the catalogue.
  EXPECT_GE(items, 3u);
  EXPECT_GE(metadata, 3u);
  const std::pair<const char*, const char*> exports[] = {
      {"exports/epic-library.json", "epic-library-service"},
      {"exports/ubisoft-library.json", "ubisoft-ubiconnect-entitlements"},
      {"exports/ea-library.json", "ea-juno-entitlements"},
  };
  for (const auto& [name, source] : exports) {
    const Json document = Json::parse(file(name));
    EXPECT_EQ(document.at("source"), source);
    EXPECT_FALSE(document.at("games").empty());
  }
}

TEST_F(DemoMachineTest, LinuxLaunchersReadByTheirReaders) {
  const fs::path home = base_ / "staging" / "launchers";
  const auto lutris = platforms::read_lutris_database(home / ".local/share/lutris/pga.db");
  EXPECT_EQ(lutris.games.size(), 3u) << lutris.note;
  const auto itch = platforms::read_itch_database(home / ".config/itch/db/butler.db");
  ASSERT_EQ(itch.games.size(), 2u) << itch.note;
  const auto heroic = platforms::read_heroic_folder(home / ".config/heroic");
  EXPECT_EQ(heroic.games.size(), 3u) << heroic.note;
  std::set<std::string> sources;
  std::size_t installed = 0;
  for (const auto* batch : {&lutris, &itch, &heroic}) {
    for (const platforms::PlatformGame& game : batch->games) {
      sources.insert(game.source);
      if (!game.install_dir) continue;
      ++installed;
      // The install folders name the final location, not the staging folder,
      // and are written there with a small file in each.
      EXPECT_TRUE(game.install_dir->generic_string().starts_with("/opt/zenfold/demo/launchers/Games/")) << game.title;
      const fs::path written = base_ / "staging" / game.install_dir->lexically_relative("/opt/zenfold/demo");
      EXPECT_TRUE(fs::is_regular_file(written / "README.txt")) << written;
    }
  }
  EXPECT_EQ(sources, (std::set<std::string>{"lutris", "gog", "itch", "amazon"}));
  EXPECT_EQ(installed, 6u);
}

TEST_F(DemoMachineTest, WindowsLaunchersAndLegendaryReadByTheirReaders) {
  const fs::path home = base_ / "staging" / "launchers";
  const auto galaxy = platforms::read_gog_galaxy_database(home / "ProgramData/GOG.com/Galaxy/storage/galaxy-2.0.db");
  ASSERT_EQ(galaxy.games.size(), 6u) << galaxy.note;
  EXPECT_NE(galaxy.note.find("1 个 Steam 版本"), std::string::npos) << galaxy.note;
  std::set<std::string> galaxy_sources;
  for (const auto& game : galaxy.games) galaxy_sources.insert(game.source);
  EXPECT_EQ(galaxy_sources, (std::set<std::string>{"gog", "epic", "xbox"}));
  const auto battlenet = platforms::read_battlenet_product_db(home / "ProgramData/Battle.net/Agent/product.db");
  std::set<std::string> codes;
  for (const auto& game : battlenet.games) codes.insert(game.source_id);
  EXPECT_EQ(codes, (std::set<std::string>{"wow", "pro", "hs_beta"})) << battlenet.note;
  const auto amazon = platforms::read_amazon_games_database(
      home / "AppData/Local/Amazon Games/Data/Games/Sql/GameInstallInfo.sqlite");
  EXPECT_EQ(amazon.games.size(), 2u) << amazon.note;
  const auto xbox = platforms::read_xbox_installs_under({home / "drives" / "D"});
  ASSERT_EQ(xbox.games.size(), 2u) << xbox.note;
  for (const auto& game : xbox.games) EXPECT_TRUE(game.install) << game.title;
  const auto legendary =
      platforms::read_legendary_installs(base_ / "staging" / "legendary" / "metadata", platforms::Launcher::Legendary);
  ASSERT_EQ(legendary.apps.size(), 1u);
  EXPECT_TRUE(file("legendary/metadata/" + legendary.apps.begin()->first + ".json").size() > 0);

  // Every install folder a record names is a real folder with a file in it,
  // named at the final location.
  std::size_t folders = 0;
  for (const auto* batch : {&galaxy, &battlenet, &amazon}) {
    for (const platforms::PlatformGame& game : batch->games) {
      if (!game.install_dir) continue;
      ++folders;
      const fs::path relative = game.install_dir->lexically_relative("/opt/zenfold/demo");
      EXPECT_FALSE(relative.empty() || *relative.begin() == "..") << *game.install_dir;
      EXPECT_TRUE(is_regular_file_at(base_ / "staging" / relative / "zenfold-demo.txt")) << relative;
    }
  }
  const fs::path legendary_dir = *legendary.apps.begin()->second.folder;
  EXPECT_TRUE(is_regular_file_at(base_ / "staging" / legendary_dir.lexically_relative("/opt/zenfold/demo") /
                                 "zenfold-demo.txt"));
  EXPECT_EQ(folders, 6u);
}

// Written where it is read, the demo's launchers give the storage block one
// folder each, on a real drive.
TEST_F(DemoMachineTest, EachLinuxLauncherHasAMeasuredInstallFolder) {
  const fs::path live = base_ / "live";
  ASSERT_TRUE(write_demo_machine(live, live).has_value());
  const fs::path home = live / "launchers";
  std::vector<platforms::PlatformGame> records;
  for (auto batch : {platforms::read_lutris_database(home / ".local/share/lutris/pga.db"),
                     platforms::read_itch_database(home / ".config/itch/db/butler.db"),
                     platforms::read_heroic_folder(home / ".config/heroic")}) {
    records.insert(records.end(), batch.games.begin(), batch.games.end());
  }
  const platforms::LauncherStorage storage = platforms::read_launcher_storage(records);
  EXPECT_TRUE(storage.notes.empty()) << storage.notes.front();
  std::vector<std::string> folders;
  for (const auto& folder : storage.folders) {
    folders.push_back(fmt::format("{} {} {}", platforms::launcher_key(folder.launcher),
                                  folder.path.lexically_relative(home).generic_string(), folder.games.size()));
    EXPECT_TRUE(folder.total_bytes.has_value()) << folder.path;
  }
  EXPECT_EQ(folders, (std::vector<std::string>{"heroic Games/heroic 2", "itch Games/itch 2", "lutris Games/lutris 2"}));
}

// Uses a regular file as the output folder, so the first put already fails. Whether the failure
// shows when creating the folder or when opening the file, the message contains "cannot", and the
// test looks for no more than that.
TEST(DemoMachineErrors, UnwritableFolderIsReported) {
  const zf::testing::TempDir dir;
  const fs::path blocker = dir / "blocker";
  { std::ofstream(blocker) << "a file, not a folder"; }
  const auto written = write_demo_machine(blocker, "/opt/zenfold/demo");
  ASSERT_FALSE(written.has_value());
  EXPECT_NE(written.error().find("cannot"), std::string::npos);
}

}  // namespace
}  // namespace zf::demo
