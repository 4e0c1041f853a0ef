#include "desktop/demo/demo_machine.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <system_error>
#include <vector>

#include "core/util/json.hpp"
#include "desktop/demo/demo_achievement_counts.hpp"
#include "desktop/demo/demo_catalog.hpp"
#include "desktop/demo/demo_covers.hpp"
#include "desktop/demo/demo_launchers.hpp"
#include "desktop/demo/demo_windows_launchers.hpp"
#include "desktop/demo/demo_writers.hpp"

namespace zf::demo {
namespace fs = std::filesystem;
namespace {

constexpr std::uint64_t kDay = 86400;

// A fixed, varied time of day for each app so the times do not all look alike.
std::uint64_t days_ago(int days, std::uint32_t salt = 0) {
  // The salt moves the time back by 0 to 35999 seconds, just under ten hours. Salt 1 gives 7919
  // seconds, and salt 413150 gives 3271734850 % 36000 = 18850. The product wraps for larger
  // appids, which is well defined for unsigned values and so gives the same result each time.
  // Negative days would land after kDemoNow.
  return kDemoNow - static_cast<std::uint64_t>(days) * kDay - (salt * 7919u) % (10 * 3600);
}

std::uint64_t size_on_disk(const DemoApp& app) {
  // The cast comes first because 4096 MB or more would not fit in 32 bits. The second part adds 0
  // to 996 blocks of 4096 bytes so that sizes are not round: app 413150 gets 392 blocks, or
  // 1605632 bytes.
  return static_cast<std::uint64_t>(app.size_mb) * 1048576u + (app.appid % 997u) * 4096u;
}

// A few manifests in the middle of something, so that the page shows every
// install state: the client's "StateFlags" and how far the download got.
struct DemoInstallState {
  std::uint32_t appid;
  std::string_view state_flags;
  std::uint32_t downloaded_percent;
};
constexpr DemoInstallState kInstallStates[] = {
    {990080, "1026", 40},   // Hogwarts Legacy: downloading
    {1086940, "6", 100},    // Baldur's Gate 3: installed, update required
    {1158310, "1538", 65},  // Crusader Kings III: download paused
};

const DemoInstallState* install_state(const DemoApp& app) {
  for (const DemoInstallState& state : kInstallStates) {
    if (state.appid == app.appid) return &state;
  }
  return nullptr;
}

// Writes files below one root. After the first failure put does nothing more, so error() names the
// original cause and an empty string means that no put failed.
class Writer {
 public:
  explicit Writer(fs::path root) : root_(std::move(root)) {}

  void put(const fs::path& relative, std::string_view content) {
    if (!error_.empty()) return;
    const fs::path path = root_ / relative;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
      error_ = fmt::format("cannot create {}: {}", path.parent_path().string(), ec.message());
      return;
    }
    // Binary mode keeps line feeds and the bytes of the binary files unchanged on Windows.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    // A failed open, write or final flush leaves the stream in a failed state. The test comes
    // after close() because buffered bytes may be written only then.
    if (!out) error_ = fmt::format("cannot write {}", path.string());
  }

  const std::string& error() const { return error_; }

 private:
  fs::path root_;
  std::string error_;
};

// Lists the two libraries with their installed apps. The last part of each path must match the
// directory names in write_demo_machine. An app that is not installed matches neither library and
// is left out.
std::string library_folders(const fs::path& final_dir) {
  struct Library {
    Folder folder;
    std::string path;
    std::string contentid;
    std::uint64_t total;
  };
  // The position in this array becomes the key, so the Steam root is "0" and the second library
  // "1".
  const Library libraries[] = {
      {Folder::SteamRoot, (final_dir / "steam").generic_string(), "3190442758715403165", 0},
      {Folder::SecondLibrary, (final_dir / "steam-library").generic_string(), "7412963014587236981",
       2000381014016ULL},
  };
  KvTextWriter kv;
  kv.begin("libraryfolders");
  for (std::size_t index = 0; index < std::size(libraries); ++index) {
    const Library& library = libraries[index];
    kv.begin(std::to_string(index))
        .value("path", library.path)
        .value("label", index == 0 ? "" : "游戏盘")
        .value("contentid", library.contentid)
        .value("totalsize", std::to_string(library.total))
        .value("update_clean_bytes_tally", "1843267121")
        .value("time_last_update_verified", std::to_string(days_ago(1)))
        .begin("apps");
    for (const DemoApp& app : demo_apps()) {
      if (app.folder == library.folder) kv.value(std::to_string(app.appid), std::to_string(size_on_disk(app)));
    }
    kv.end().end();
  }
  kv.end();
  return kv.text();
}

std::string app_manifest(const DemoApp& app) {
  const DemoInstallState* state = install_state(app);
  const std::uint64_t full = size_on_disk(app);
  const std::uint64_t downloaded = state ? full / 100 * state->downloaded_percent : 0;
  const std::string to_download = state ? std::to_string(full) : "0";
  KvTextWriter kv;
  kv.begin("AppState")
      .value("appid", std::to_string(app.appid))
      .value("Universe", "1")
      .value("name", app.name)
      .value("StateFlags", state ? state->state_flags : "4")
      .value("installdir", app.install_dir)
      .value("LastUpdated", std::to_string(days_ago(20, app.appid)))
      .value("LastPlayed", app.last_played_days < 0 ? "0" : std::to_string(days_ago(app.last_played_days, app.appid)))
      .value("SizeOnDisk", std::to_string(state ? downloaded : full))
      .value("StagingSize", "0")
      .value("buildid", std::to_string(10000000 + app.appid % 9000000))
      .value("LastOwner", std::to_string(kMainSteamId))
      .value("UpdateResult", "0")
      .value("BytesToDownload", to_download)
      .value("BytesDownloaded", state ? std::to_string(downloaded) : "0")
      .value("BytesToStage", "0")
      .value("BytesStaged", "0")
      .value("TargetBuildID", "0")
      .value("AutoUpdateBehavior", "0")
      .value("AllowOtherDownloadsWhileRunning", "0")
      .value("ScheduledAutoUpdate", "0")
      .begin("InstalledDepots")
      .begin(std::to_string(app.appid + 1))
      .value("manifest", std::to_string(4000000000000000000ULL + app.appid * 7919ULL))
      .value("size", std::to_string(size_on_disk(app)))
      .end()
      .end()
      .begin("UserConfig")
      .value("language", "schinese")
      .end()
      .begin("MountedConfig")
      .value("language", "schinese")
      .end()
      .end();
  return kv.text();
}

// The main account comes second and is told apart by MostRecent and AllowAutoLogin, not by
// position. Its timestamp has neither offset nor salt and equals kDemoNow.
std::string login_users() {
  KvTextWriter kv;
  kv.begin("users")
      .begin(std::to_string(kOtherSteamId))
      .value("AccountName", "zenfold_guest")
      .value("PersonaName", "周末玩家")
      .value("RememberPassword", "1")
      .value("WantsOfflineMode", "0")
      .value("SkipOfflineModeWarning", "0")
      .value("AllowAutoLogin", "0")
      .value("MostRecent", "0")
      .value("Timestamp", std::to_string(days_ago(45)))
      .end()
      .begin(std::to_string(kMainSteamId))
      .value("AccountName", "zenfold_demo")
      .value("PersonaName", "禅叠旅人")
      .value("RememberPassword", "1")
      .value("WantsOfflineMode", "0")
      .value("SkipOfflineModeWarning", "0")
      .value("AllowAutoLogin", "1")
      .value("MostRecent", "1")
      .value("Timestamp", std::to_string(days_ago(0)))
      .end()
      .end();
  return kv.text();
}

std::string local_config(std::string_view persona, bool main_account) {
  KvTextWriter kv;
  kv.begin("UserLocalConfigStore").begin("friends").value("PersonaName", persona).end();
  // These four sections stay open across both branches below and are closed by the four chained
  // end() calls after them.
  kv.begin("Software").begin("Valve").begin("Steam").begin("apps");
  if (main_account) {
    for (const DemoApp& app : demo_apps()) {
      // A never-played app gets no section at all, while a played app gets one even if it is not
      // installed.
      if (app.last_played_days < 0) continue;
      kv.begin(std::to_string(app.appid))
          .value("LastPlayed", std::to_string(days_ago(app.last_played_days, app.appid)))
          .value("Playtime", std::to_string(app.playtime_minutes))
          .begin("cloud")
          .value("last_sync_state", "synchronized")
          .end()
          .end();
    }
  } else {
    // The other account played a little on this machine; its times are not
    // the ones shown.
    kv.begin("413150").value("LastPlayed", std::to_string(days_ago(45))).value("Playtime", "95").end();
    kv.begin("945360").value("LastPlayed", std::to_string(days_ago(60))).value("Playtime", "41").end();
  }
  kv.end().end().end().end();
  kv.end();
  return kv.text();
}

std::string app_info() {
  KeyTable keys;
  std::vector<AppInfoRecord> records;
  std::vector<const DemoApp*> apps;
  // The addresses are used after these loops, so both functions must give access to storage that
  // outlives this call.
  for (const DemoApp& app : demo_apps()) apps.push_back(&app);
  for (const DemoApp& app : demo_known_apps()) apps.push_back(&app);
  // The order by appid fixes the order of the records and also the order in which new keys enter
  // the table.
  std::sort(apps.begin(), apps.end(), [](const DemoApp* a, const DemoApp* b) { return a->appid < b->appid; });
  for (const DemoApp* app : apps) {
    // Each app gets a fresh writer on the shared table. The first record adds "appinfo" as 0,
    // "appid" as 1 and "common" as 2; later records reuse those numbers.
    KvBinaryWriter kv(&keys);
    kv.begin("appinfo").int32("appid", static_cast<std::int32_t>(app->appid)).begin("common");
    kv.string("name", app->name).string("type", app->type);
    if (app->parent != 0) kv.string("parent", std::to_string(app->parent));
    kv.string("oslist", app->type == "Tool" ? "linux" : "windows");
    kv.string("releasestate", "released");
    if (!app->name_zh.empty()) kv.begin("name_localized").string("schinese", app->name_zh).end();
    kv.int32("gameid", static_cast<std::int32_t>(app->appid));
    kv.end();  // common
    kv.begin("extended").string("listofdlc", "").end();
    kv.end();  // appinfo
    kv.end();  // the nameless top level
    records.push_back({app->appid, static_cast<std::uint32_t>(days_ago(30, app->appid)),
                       20000000 + app->appid % 7000000, kv.bytes()});
  }
  // Any record may add keys, so the table can be written only after the loop.
  return appinfo_file(records, keys);
}

// Describes the achievements of one game. Without a key table the writer spells out the key names.
// A game without achievements gets an empty "stats" section.
std::string achievement_schema(const DemoAchievementGame& game) {
  std::map<std::uint32_t, std::vector<const DemoAchievement*>> groups;
  // The map sorts the groups by number, while achievements within a group keep their catalogue
  // order. achievement_progress groups in the same way, so a group and bit pair means the same
  // achievement in both files.
  for (const DemoAchievement& item : game.achievements) groups[item.group].push_back(&item);
  KvBinaryWriter kv;
  kv.begin(std::to_string(game.appid)).string("gamename", "").begin("stats");
  for (const auto& [group, items] : groups) {
    kv.begin(std::to_string(group))
        .string("type", "4")
        .string("id", std::to_string(group))
        .int32("type_int", 4)
        .begin("bits");
    for (const DemoAchievement* item : items) {
      kv.begin(std::to_string(item->bit)).string("name", item->api_name).begin("display");
      kv.begin("name").string("english", item->name_en).string("schinese", item->name_zh)
          .string("token", fmt::format("NEW_ACHIEVEMENT_{}_{}_NAME", group, item->bit)).end();
      kv.begin("desc").string("english", item->desc_en).string("schinese", item->desc_zh)
          .string("token", fmt::format("NEW_ACHIEVEMENT_{}_{}_DESC", group, item->bit)).end();
      kv.int32("hidden", item->hidden ? 1 : 0);
      // No icon files: the demo cannot name the community CDN's real ones.
      kv.end();  // display
      kv.int32("bit", static_cast<std::int32_t>(item->bit));
      kv.end();
    }
    kv.end().end();
  }
  // "stats" is closed before "version" is written, so the version belongs to the appid section.
  // The end() after this line closes the nameless top level.
  kv.end().string("version", "3").end();
  kv.end();
  return kv.bytes();
}

// Stores the main account's progress so that three states can be told apart. Unlocked sets the bit
// and has a time, locked leaves the bit clear with time 0, and unknown has no time entry. With bit
// 0 unlocked, bit 1 locked and bit 2 unknown, "data" is 1 and the times hold "0" and "1" but not
// "2".
std::string achievement_progress(const DemoAchievementGame& game) {
  std::map<std::uint32_t, std::vector<const DemoAchievement*>> groups;
  for (const DemoAchievement& item : game.achievements) groups[item.group].push_back(&item);
  KvBinaryWriter kv;
  kv.begin("cache").int32("crc", static_cast<std::int32_t>(game.appid * 2654435761u)).int32("PendingChanges", 0);
  for (const auto& [group, items] : groups) {
    // A block the client has not synchronised yet is missing altogether: the
    // state of its achievements is unknown.
    if (std::all_of(items.begin(), items.end(), [](const DemoAchievement* item) { return item->state == Unlock::Unknown; })) {
      continue;
    }
    std::uint32_t bits = 0;
    for (const DemoAchievement* item : items) {
      // The bit number must be below 32, as a larger shift is undefined. Bits 0 and 3 unlocked
      // give 1 + 8 = 9.
      if (item->state == Unlock::Unlocked) bits |= 1u << item->bit;
    }
    kv.begin(std::to_string(group)).int32("data", static_cast<std::int32_t>(bits)).begin("AchievementTimes");
    for (const DemoAchievement* item : items) {
      if (item->state == Unlock::Unknown) continue;
      // The bit serves as salt, so achievements of the same day get different times: bit 1 comes
      // 7919 seconds before bit 0.
      const std::uint64_t when = item->state == Unlock::Unlocked ? days_ago(item->unlocked_days, item->bit) : 0;
      kv.int32(std::to_string(item->bit), static_cast<std::int32_t>(when));
    }
    kv.end().end();
  }
  kv.end();
  kv.end();
  return kv.bytes();
}

Json cloud_entry(const std::string& key, std::uint64_t timestamp) {
  Json entry = Json::object();
  entry["key"] = key;
  entry["timestamp"] = timestamp;
  return entry;
}

// Returns an array of pairs, each a key and an entry that repeats the key. Versions rise in array
// order because the entries share one counter.
std::string cloud_storage() {
  Json entries = Json::array();
  // Raised before use, so the first entry has version 1181. With the five collections the test
  // expects, the last one gets 1189; write_demo_machine puts a fixed 1190 in the neighbouring
  // namespaces file.
  int version = 1180;
  auto add_scalar = [&](const std::string& key, const std::string& value, int days) {
    Json entry = cloud_entry(key, days_ago(days));
    entry["value"] = value;
    entry["version"] = std::to_string(++version);
    entry["conflictResolutionMethod"] = "last-write";
    entries.push_back(Json::array({key, entry}));
  };
  add_scalar("showcases-version", "2", 700);
  add_scalar("collection-bootstrap-complete", "true", 700);
  for (const DemoCollection& collection : demo_collections()) {
    const std::string key = fmt::format("user-collections.{}", collection.id);
    Json value = Json::object();
    value["id"] = collection.id;
    value["name"] = collection.name;
    value["added"] = Json::array();
    for (std::uint32_t appid : collection.added) value["added"].push_back(appid);
    value["removed"] = Json::array();
    if (!collection.filter_spec.empty()) value["filterSpec"] = Json::parse(collection.filter_spec);
    Json entry = cloud_entry(key, days_ago(collection.updated_days));
    // The collection is stored as JSON text inside a string, so a reader has to parse twice: the
    // document, then this value.
    entry["value"] = to_json_text(value);
    entry["version"] = std::to_string(++version);
    entry["conflictResolutionMethod"] = "custom";
    entry["strMethodId"] = "union-collections";
    entries.push_back(Json::array({key, entry}));
  }
  // A collection the user deleted: the client keeps a tombstone.
  Json deleted = cloud_entry("user-collections.uc-W1xVb7NqPe3K", days_ago(200));
  // This entry has no "value", so readers must look at the flag before they ask for one.
  deleted["is_deleted"] = true;
  deleted["version"] = std::to_string(++version);
  entries.push_back(Json::array({"user-collections.uc-W1xVb7NqPe3K", deleted}));
  add_scalar("whatsnew_lastseen", std::to_string(days_ago(2)), 2);
  return to_json_text(entries);
}

// Builds the manifest of one game; the caller skips games without an installation GUID. The
// install paths are fixed Windows paths that do not depend on final_dir, and the MainGame fields
// repeat the game's own identifiers.
std::string epic_manifest(const DemoEpicGame& game) {
  Json item = Json::object();
  item["FormatVersion"] = 0;
  item["bIsIncompleteInstall"] = false;
  item["LaunchCommand"] = "";
  item["LaunchExecutable"] = fmt::format("{}.exe", game.install_folder);
  item["ManifestLocation"] = fmt::format("C:\\Program Files\\Epic Games\\{}/.egstore", game.install_folder);
  item["bIsApplication"] = true;
  item["bIsExecutable"] = true;
  item["bIsManaged"] = false;
  item["bNeedsValidation"] = false;
  item["bRequiresAuth"] = true;
  item["bCanRunOffline"] = true;
  item["AppName"] = game.app_name;
  item["CatalogItemId"] = game.catalog_item_id;
  item["CatalogNamespace"] = game.catalog_namespace;
  item["AppCategories"] = Json::array({"public", "games", "applications"});
  item["DisplayName"] = game.title;
  item["FullAppName"] = fmt::format("{}:Live", game.app_name);
  item["InstallationGuid"] = game.installation_guid;
  item["InstallLocation"] = fmt::format("C:\\Program Files\\Epic Games\\{}", game.install_folder);
  item["MainGameAppName"] = game.app_name;
  item["MainGameCatalogNamespace"] = game.catalog_namespace;
  item["MainGameCatalogItemId"] = game.catalog_item_id;
  return item.dump(1, '\t');
}

std::string legendary_metadata(const DemoEpicGame& game) {
  // Legendary writes its files with sorted keys and no final line break.
  nlohmann::json inner = nlohmann::json::object();
  inner["id"] = game.catalog_item_id;
  inner["namespace"] = game.catalog_namespace;
  inner["title"] = game.title;
  inner["keyImages"] = nlohmann::json::array();
  inner["categories"] = nlohmann::json::array({{{"path", "games"}}, {{"path", "applications"}}});
  nlohmann::json file = nlohmann::json::object();
  file["app_name"] = game.app_name;
  file["app_title"] = game.title;
  file["asset_infos"] = nlohmann::json::object();
  file["base_urls"] = nlohmann::json::array();
  file["metadata"] = inner;
  return file.dump(2);
}

// The total includes unresolved games. Their number comes from the caller and has to agree with
// the list.
std::string export_file(std::string_view source, Json games, std::size_t skipped) {
  Json file = Json::object();
  file["source"] = source;
  file["exportedAt"] = "2026-11-28T09:30:00Z";
  // Read before the move below, after which the list no longer holds the games.
  const std::size_t count = games.size();
  file["games"] = std::move(games);
  file["summary"] = Json{{"total", count}, {"unresolved", skipped}};
  return file.dump(2) + "\n";
}

Json epic_export_games() {
  Json games = Json::array();
  auto add = [&](const char* ns, const char* item, const char* name, Json steam_appid, Json minutes,
                 bool resolved = true) {
    Json game = Json::object();
    game["namespace"] = ns;
    game["catalogItemId"] = item;
    game["name"] = name;
    game["steamAppId"] = std::move(steam_appid);
    game["playtimeMinutes"] = std::move(minutes);
    game["resolved"] = resolved;
    games.push_back(std::move(game));
  };
  add("7a3c1f2e9b6d4e08", "4c9d2a71e6b84f5c9a0d3e27b1f6c842", "Alan Wake 2", nullptr, 1320);
  add("d5f2b8e1c7a94630", "9e4b7c2a1d8f4e6b8c3a5d7e9f1b2c4d", "Control", 870780, 610);
  add("b0c2e4a6f8d14357", "3e5a7c9b1d2f4a86b8c0e2a4d6f8b0c2", "Death Stranding", nullptr, 2450);
  add("5b1a8e3c9d2f4a60", "c1e7a3b9d5f24e80a6b2c8d4e0f6a2b8", "Hades", "1145360", 380);
  add("c3e5a7b9d1f24068", "7b9d1f3a5c7e4920b2d4f6a8c0e2b4d6", "Fortnite", nullptr, 5130);
  add("f0a2c4e6b8d04712", "0d2f4b6a8c0e4a31b5d7f9a1c3e5b7d9", "", nullptr, nullptr, false);
  return games;
}

// These entries have no "resolved" field, and the known appids are strings.
Json ubisoft_export_games() {
  Json games = Json::array();
  auto add = [&](const char* space, const char* name, Json steam_appid, Json minutes) {
    Json game = Json::object();
    game["spaceId"] = space;
    game["name"] = name;
    game["steamAppId"] = std::move(steam_appid);
    game["playtimeMinutes"] = std::move(minutes);
    games.push_back(std::move(game));
  };
  add("8b2d4f6a-0c1e-4a3b-9d5f-7a9c1e3b5d70", "Assassin's Creed Valhalla", "2208920", 3960);
  add("2e4a6c8e-1b3d-4f5a-8c7e-9b1d3f5a7c92", "Far Cry 6", nullptr, 1870);
  add("5c7e9a1c-3d5f-4b7a-a1c3-e5b7d9f1a3c4", "Tom Clancy's Rainbow Six Siege", "359550", 2560);
  add("9f1b3d5f-7a9c-4e1b-b3d5-f7a9c1e3b5d6", "Anno 1800", nullptr, 2940);
  return games;
}

// Each game has two identifiers, a slug and an offer. The appid is a number once, a string once
// and null three times.
Json ea_export_games() {
  Json games = Json::array();
  auto add = [&](const char* slug, const char* offer, const char* name, Json steam_appid, Json minutes) {
    Json game = Json::object();
    game["gameSlug"] = slug;
    game["originOfferId"] = offer;
    game["name"] = name;
    game["steamAppId"] = std::move(steam_appid);
    game["playtimeMinutes"] = std::move(minutes);
    games.push_back(std::move(game));
  };
  add("apex-legends", "Origin.OFR.50.0002694", "Apex Legends", 1172470, 3320);
  add("it-takes-two", "Origin.OFR.50.0004165", "It Takes Two", nullptr, 870);
  add("the-sims-4", "OFB-EAST:109552677", "The Sims 4", "1222670", 6420);
  add("mass-effect-legendary-edition", "Origin.OFR.50.0004047", "Mass Effect Legendary Edition", nullptr, 4780);
  add("battlefield-2042", "Origin.OFR.50.0004370", "Battlefield 2042", nullptr, 1150);
  return games;
}

constexpr std::string_view kReadme =
    "禅叠馆演示机 · Zenfold demo machine\n"
    "\n"
    "这里的文件模仿 Steam 客户端和其他启动器写在磁盘上的数据，供没有安装 Steam 的电脑体验。\n"
    "These files imitate what the Steam client and other launchers keep on disk.\n"
    "\n"
    "  steam/            Steam root (STEAM_ROOT)\n"
    "  steam-library/    second Steam library folder\n"
    "  ProgramData/      Epic Games Launcher manifests (ProgramData)\n"
    "  legendary/        Legendary/Heroic metadata and Legendary's installs (LEGENDARY_CONFIG_PATH)\n"
    "  launchers/        Lutris, itch and Heroic (GOG, Amazon) data (ZF_LAUNCHERS_HOME), and in\n"
    "                    ProgramData/, AppData/Local/ and drives/ GOG GALAXY, Battle.net, Amazon Games\n"
    "                    and the Xbox app as on Windows; the games' folders in launchers/Games/\n"
    "  exports/          library-export files for the Platforms page (Epic, Ubisoft, EA)\n";

}  // namespace

Expected<void, std::string> write_demo_machine(const fs::path& out_dir, const fs::path& final_dir) {
  Writer out(out_dir);
  out.put("README.txt", kReadme);

  const fs::path steam = "steam";
  const std::string folders = library_folders(final_dir);
  out.put(steam / "config" / "libraryfolders.vdf", folders);
  out.put(steam / "steamapps" / "libraryfolders.vdf", folders);
  out.put(steam / "config" / "loginusers.vdf", login_users());
  for (const DemoApp& app : demo_apps()) {
    if (app.folder == Folder::NotInstalled) continue;
    const fs::path library = app.folder == Folder::SteamRoot ? steam : fs::path("steam-library");
    out.put(library / "steamapps" / fmt::format("appmanifest_{}.acf", app.appid), app_manifest(app));
  }
  out.put(steam / "appcache" / "appinfo.vdf", app_info());

  const fs::path userdata = steam / "userdata";
  const fs::path main_config = userdata / std::to_string(kMainAccount) / "config";
  out.put(main_config / "localconfig.vdf", local_config("禅叠旅人", true));
  out.put(main_config / "cloudstorage" / "cloud-storage-namespace-1.json", cloud_storage());
  out.put(main_config / "cloudstorage" / "cloud-storage-namespaces.json", R"([[3,"0"],[1,"1190"]])");
  out.put(userdata / std::to_string(kOtherAccount) / "config" / "localconfig.vdf", local_config("周末玩家", false));

  for (const CoverDrawing& drawing : demo_cover_drawings()) out.put(steam / drawing.path, drawing.svg);

  const fs::path stats = steam / "appcache" / "stats";
  for (const auto games : {demo_achievement_games(), demo_counted_achievement_games()}) {
    for (const DemoAchievementGame& game : games) {
      out.put(stats / fmt::format("UserGameStatsSchema_{}.bin", game.appid), achievement_schema(game));
      out.put(stats / fmt::format("UserGameStats_{}_{}.bin", kMainAccount, game.appid), achievement_progress(game));
    }
  }
  out.put(stats / fmt::format("UserGameStatsSchema_{}.bin", kDamagedAchievementApp),
          std::string(kDamagedAchievementSchema));

  const fs::path manifests = fs::path("ProgramData") / "Epic" / "EpicGamesLauncher" / "Data" / "Manifests";
  for (const DemoEpicGame& game : demo_epic_games()) {
    if (!game.installation_guid.empty()) {
      out.put(manifests / fmt::format("{}.item", game.installation_guid), epic_manifest(game));
    }
    if (game.in_legendary) {
      out.put(fs::path("legendary") / "metadata" / fmt::format("{}.json", game.app_name), legendary_metadata(game));
    }
  }

  out.put(fs::path("exports") / "epic-library.json", export_file("epic-library-service", epic_export_games(), 1));
  out.put(fs::path("exports") / "ubisoft-library.json",
          export_file("ubisoft-ubiconnect-entitlements", ubisoft_export_games(), 0));
  out.put(fs::path("exports") / "ea-library.json", export_file("ea-juno-entitlements", ea_export_games(), 0));

  if (!out.error().empty()) return make_unexpected(out.error());
  if (auto written = write_demo_launchers(out_dir, final_dir); !written) return written;
  return write_demo_windows_launchers(out_dir, final_dir);
}

}  // namespace zf::demo
