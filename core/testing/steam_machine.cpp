#include "core/testing/steam_machine.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/testing/appinfo_writer.hpp"
#include "core/testing/binary_kv_writer.hpp"
#include "core/testing/licence_cache_writer.hpp"
#include "core/testing/package_info_writer.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/testing/vdf_text.hpp"
#include "core/util/json.hpp"

namespace zf::testing {
namespace {

// Adding the account number gives the 64-bit Steam id that loginusers.vdf uses as a key. The
// userdata folder and the achievement progress files use the bare account number instead.
constexpr std::uint64_t kIndividualAccountBase = 76561197960265728ull;

// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // The state advances by a fixed step and wraps at 64 bits, which is well defined for unsigned
  // types. Only the returned copy is mixed, so the sequence depends on nothing but the seed.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to bound - 1. The bound must not be zero, as it is the divisor.
  std::uint32_t below(std::uint32_t bound) { return static_cast<std::uint32_t>(next() % bound); }
  // Uses up one draw whatever the percentage; 0 is never true and 100 always is.
  bool chance(std::uint32_t percent) { return below(100) < percent; }
  std::string hex(std::size_t digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < digits; ++i) out += kHex[below(16)];
    return out;
  }
  std::string word() {
    static constexpr const char* kWords[] = {"Dark",  "Legend", "Space",   "Tactics", "Simulator", "Quest", "Racing",
                                             "Shadow", "Empire", "Island", "Hunter",  "Dungeon",   "Chronicles",
                                             "Zero",  "Star",   "Farm",    "Puzzle",  "Knight",    "City"};
    return kWords[below(std::size(kWords))];
  }
  // Two to four words, repeats allowed. They contain only letters and spaces, so a title can go
  // into quoted text or a file name without escaping.
  std::string title() {
    std::string out = word();
    const std::uint32_t extra = 1 + below(3);
    for (std::uint32_t i = 0; i < extra; ++i) out += " " + word();
    return out;
  }

 private:
  std::uint64_t state_;
};

std::string chinese_title(Random& random) {
  static constexpr const char* kWords[] = {"黑暗", "传说", "太空", "战术", "模拟", "冒险", "赛车", "帝国", "岛屿", "地牢"};
  std::string out;
  const std::uint32_t count = 2 + random.below(3);
  for (std::uint32_t i = 0; i < count; ++i) out += kWords[random.below(std::size(kWords))];
  return out;
}

// Out of 100 rolls about 55 are games, 25 DLC, 8 tools, 6 demos, 3 configs and 3 applications. One
// game in five is spelled "Game", so both spellings occur in a large file.
const char* app_type(Random& random) {
  const std::uint32_t roll = random.below(100);
  if (roll < 55) return random.chance(80) ? "game" : "Game";
  if (roll < 80) return "DLC";
  if (roll < 88) return "Tool";
  if (roll < 94) return "Demo";
  if (roll < 97) return "Config";
  return "Application";
}

AppInfoRecord app_record_for(std::uint32_t appid, Random& random) {
  const std::string name = random.title();
  std::vector<BinKvEntry> common{kv_string("name", name), kv_string("type", app_type(random)),
                                 kv_string("oslist", random.chance(30) ? "windows,macos,linux" : "windows"),
                                 kv_string("osarch", "64"), kv_string("icon", random.hex(40)),
                                 kv_string("clienticon", random.hex(40)), kv_string("clienttga", random.hex(40)),
                                 kv_int32("steam_release_date", static_cast<std::int32_t>(1300000000 + random.below(400000000))),
                                 kv_int32("review_score", static_cast<std::int32_t>(random.below(10))),
                                 kv_string("controller_support", random.chance(50) ? "full" : "partial")};
  if (random.chance(12)) {
    common.push_back(kv_section("name_localized", {kv_string("schinese", chinese_title(random)),
                                                   kv_string("tchinese", chinese_title(random)),
                                                   kv_string("japanese", name + " (JP)")}));
  }
  std::vector<BinKvEntry> associations;
  const std::uint32_t association_count = 1 + random.below(4);
  for (std::uint32_t i = 0; i < association_count; ++i) {
    associations.push_back(kv_section(std::to_string(i), {kv_string("type", i % 2 ? "publisher" : "developer"),
                                                         kv_string("name", random.word() + " Studios")}));
  }
  common.push_back(kv_section("associations", std::move(associations)));
  std::vector<BinKvEntry> categories;
  const std::uint32_t category_count = random.below(12);
  for (std::uint32_t i = 0; i < category_count; ++i) {
    categories.push_back(kv_string(fmt::format("category_{}", random.below(60)), "1"));
  }
  common.push_back(kv_section("category", std::move(categories)));
  // The store's facts: genres, languages, review, Deck state.
  static constexpr std::int32_t kGenreIds[] = {1, 2, 3, 4, 9, 18, 23, 25, 28, 29, 37, 70};
  std::vector<BinKvEntry> genres;
  const std::uint32_t genre_count = 1 + random.below(4);
  for (std::uint32_t i = 0; i < genre_count; ++i) {
    genres.push_back(kv_string(std::to_string(i), std::to_string(kGenreIds[random.below(std::size(kGenreIds))])));
  }
  common.push_back(kv_string("primary_genre", genres.front().text));
  common.push_back(kv_section("genres", std::move(genres)));
  static constexpr const char* kLanguages[] = {"english", "french", "german", "japanese", "koreana", "russian", "spanish"};
  std::vector<BinKvEntry> languages{kv_section("english", {kv_string("supported", "true"), kv_string("full_audio", "true"),
                                                           kv_string("subtitles", "true")})};
  const std::uint32_t language_count = random.below(6);
  for (std::uint32_t i = 0; i < language_count; ++i) {
    languages.push_back(kv_section(kLanguages[1 + random.below(std::size(kLanguages) - 1)],
                                   {kv_string("supported", "true"), kv_string("subtitles", "true")}));
  }
  if (random.chance(40)) {
    std::vector<BinKvEntry> chinese{kv_string("supported", "true")};
    if (random.chance(30)) chinese.push_back(kv_string("full_audio", "true"));
    if (random.chance(70)) chinese.push_back(kv_string("subtitles", "true"));
    languages.push_back(kv_section("schinese", std::move(chinese)));
  }
  common.push_back(kv_section("supported_languages", std::move(languages)));
  common.push_back(kv_string("review_percentage", std::to_string(random.below(101))));
  if (random.chance(20)) {
    common.push_back(kv_string("original_release_date", std::to_string(1000000000 + random.below(300000000))));
  }
  if (random.chance(60)) {
    common.push_back(kv_section("steam_deck_compatibility",
                                {kv_string("category", std::to_string(1 + random.below(3))),
                                 kv_section("tests", {kv_section("0", {kv_string("display", "4"),
                                                                       kv_string("token", "#SteamDeckVerified_TestResult_DefaultControllerConfigFullySupported")})})}));
  }
  common.push_back(kv_section("header_image", {kv_string("english", "header.jpg"), kv_string("schinese", "header_schinese.jpg")}));
  common.push_back(kv_section("small_capsule", {kv_string("english", "capsule_231x87.jpg")}));

  std::vector<BinKvEntry> depots;
  const std::uint32_t depot_count = random.below(5);
  for (std::uint32_t i = 0; i < depot_count; ++i) {
    depots.push_back(kv_section(
        std::to_string(appid + 1 + i),
        {kv_section("config", {kv_string("oslist", "windows")}),
         kv_section("manifests", {kv_section("public", {kv_string("gid", std::to_string(random.next())),
                                                        kv_string("size", std::to_string(random.below(2000000000))),
                                                        kv_string("download", std::to_string(random.below(900000000)))})})}));
  }
  depots.push_back(kv_section("branches", {kv_section("public", {kv_string("buildid", std::to_string(random.below(20000000))),
                                                                 kv_string("timeupdated", std::to_string(1600000000 + random.below(100000000)))})}));

  return app_record(
      appid,
      {kv_int32("appid", static_cast<std::int32_t>(appid)), kv_section("common", std::move(common)),
       kv_section("extended", {kv_string("developer", random.word() + " Studios"),
                               kv_string("publisher", random.word() + " Games"),
                               kv_string("homepage", "https://example.com/" + random.hex(8)),
                               kv_string("listofdlc", std::to_string(appid + 10) + "," + std::to_string(appid + 20))}),
       kv_section("config", {kv_string("installdir", name),
                             kv_section("launch", {kv_section("0", {kv_string("executable", name + ".exe"),
                                                                   kv_string("type", "default"),
                                                                   kv_section("config", {kv_string("oslist", "windows")})})})}),
       kv_section("depots", std::move(depots)),
       kv_section("ufs", {kv_int32("quota", static_cast<std::int32_t>(random.below(100000000))),
                          kv_int32("maxnumfiles", static_cast<std::int32_t>(random.below(1000)))})});
}

std::string manifest_text(std::uint32_t appid, Random& random) {
  const std::string name = random.title();
  // Braces are doubled because this is a format string, and the path's backslashes are escaped
  // twice, once for C++ and once for the file. The title serves as both name and install folder,
  // and about three in ten apps get a "LastPlayed" of 0.
  return fmt::format(
      "\"AppState\"\n{{\n\t\"appid\"\t\t\"{}\"\n\t\"Universe\"\t\t\"1\"\n\t\"LauncherPath\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\\\\steam.exe\"\n"
      "\t\"name\"\t\t\"{}\"\n\t\"StateFlags\"\t\t\"4\"\n\t\"installdir\"\t\t\"{}\"\n\t\"LastUpdated\"\t\t\"{}\"\n"
      "\t\"LastPlayed\"\t\t\"{}\"\n\t\"SizeOnDisk\"\t\t\"{}\"\n\t\"StagingSize\"\t\t\"0\"\n\t\"buildid\"\t\t\"{}\"\n"
      "\t\"LastOwner\"\t\t\"76561198000000000\"\n\t\"UpdateResult\"\t\t\"0\"\n\t\"BytesToDownload\"\t\t\"0\"\n"
      "\t\"BytesDownloaded\"\t\t\"0\"\n\t\"AutoUpdateBehavior\"\t\t\"0\"\n\t\"AllowOtherDownloadsWhileRunning\"\t\t\"0\"\n"
      "\t\"ScheduledAutoUpdate\"\t\t\"0\"\n\t\"InstalledDepots\"\n\t{{\n\t\t\"{}\"\n\t\t{{\n\t\t\t\"manifest\"\t\t\"{}\"\n"
      "\t\t\t\"size\"\t\t\"{}\"\n\t\t}}\n\t}}\n\t\"UserConfig\"\n\t{{\n\t\t\"language\"\t\t\"schinese\"\n\t}}\n"
      "\t\"MountedConfig\"\n\t{{\n\t\t\"language\"\t\t\"schinese\"\n\t}}\n}}\n",
      appid, name, name, 1600000000 + random.below(100000000), random.chance(70) ? 1600000000 + random.below(100000000) : 0,
      random.next() % 100000000000ull, random.below(20000000), appid + 1, random.next(), random.below(2000000000));
}

// Both vectors run in parallel: apps[i] lists what is installed in libraries[i], so `apps` needs
// at least as many elements as `libraries`, with an empty one for a library without apps.
std::string library_folders_text(const std::vector<std::filesystem::path>& libraries,
                                 const std::vector<std::vector<std::uint32_t>>& apps) {
  std::string out = "\"libraryfolders\"\n{\n";
  for (std::size_t i = 0; i < libraries.size(); ++i) {
    // The path goes through vdf_path_text because it comes from the caller, unlike the fixed texts
    // around it. Adding i gives each library a different content id.
    out += fmt::format("\t\"{}\"\n\t{{\n\t\t\"path\"\t\t\"{}\"\n\t\t\"label\"\t\t\"\"\n\t\t\"contentid\"\t\t\"{}\"\n"
                       "\t\t\"totalsize\"\t\t\"0\"\n\t\t\"apps\"\n\t\t{{\n",
                       i, vdf_path_text(libraries[i]), 7774337155006689464ull + i);
    for (const auto appid : apps[i]) out += fmt::format("\t\t\t\"{}\"\t\t\"{}\"\n", appid, appid * 1000);
    out += "\t\t}\n\t}\n";
  }
  return out + "}\n";
}

std::vector<BinKvEntry> localized(const std::string& english, const std::string& chinese, const std::string& token) {
  return {kv_string("english", english), kv_string("schinese", chinese), kv_string("token", token)};
}

}  // namespace

// Maps 0, 1, 2 to 10, 20, 30. Starting at 10 matters: an appid of 0 would read as the end of the
// record list in the app-information file. The gaps leave room for depot ids.
std::uint32_t machine_appid(std::uint32_t n) { return 10 + n * 10; }

void write_licence_files(const std::filesystem::path& steam_root, const MachineShape& shape) {
  Random random(shape.seed ^ 0x11CE);
  // Licence n grants the n-th share of the licensed apps (the first
  // `licensed_apps` generated apps); package ids start at 1000, package 0
  // is the free base package every account holds.
  std::vector<PackageRecord> packages{{0, {machine_appid(0), machine_appid(1)}, false}};
  std::vector<LicenceRecord> licences{{.package_id = 0}};
  const std::uint32_t per_licence = std::max<std::uint32_t>(1, shape.licensed_apps / shape.licences);
  for (std::uint32_t n = 0; n < shape.licences; ++n) {
    PackageRecord package{1000 + n, {}, random.chance(1)};
    for (std::uint32_t i = 0; i < per_licence; ++i) package.appids.push_back(machine_appid(n * per_licence + i));
    LicenceRecord licence{.package_id = package.package_id};
    const std::uint32_t roll = random.below(100);
    if (roll < 2) licence.flags |= 0x8;  // expired
    if (roll >= 2 && roll < 4) licence.owner_id = shape.account + 1;  // a family member's
    if (roll >= 4) licence.owner_id = shape.account;
    licences.push_back(licence);
    // A few licences name packages the package cache has not seen.
    if (!random.chance(1)) packages.push_back(std::move(package));
  }
  write_file(steam_root / "appcache" / "packageinfo.vdf", write_package_info(packages));
  write_file(steam_root / "userdata" / std::to_string(shape.account) / "config" / "licensecache",
             write_licence_cache(licences, shape.account));
}

// Builds the schema first and then, for most games, the player's progress against it. Both use the
// same numbering, a group of up to 32 achievements and a bit within it, so changes to the grouping
// must be made in both loops.
AchievementCacheFiles generate_achievement_caches(std::uint32_t n, std::uint64_t seed) {
  // Mixing in n lets the files of one game be generated without going through the games before it.
  Random random((seed ^ 0xAC41) + n * 0x9E3779B97F4A7C15ull);
  AchievementCacheFiles files;
  // Every third app has play time; the caches belong to games that were run.
  files.appid = machine_appid(n * 3);
  // One game in ten is large, with 100 to 300 achievements; the rest have 5 to 64.
  const std::uint32_t count = random.chance(10) ? 100 + random.below(201) : 5 + random.below(60);
  // Rounds up, as each group's state has to fit one 32-bit word: 32 achievements need one group,
  // 33 need two.
  const std::uint32_t groups = (count + 31) / 32;

  std::vector<BinKvEntry> stats;
  for (std::uint32_t group = 1; group <= groups; ++group) {
    std::vector<BinKvEntry> bits;
    // Full groups take 32 and the last one the remainder: 70 achievements split into 32, 32 and 6.
    const std::uint32_t in_group = std::min<std::uint32_t>(32, count - (group - 1) * 32);
    for (std::uint32_t bit = 0; bit < in_group; ++bit) {
      const std::string token = fmt::format("NEW_ACHIEVEMENT_{}_{}", group, bit);
      const std::string title = random.title();
      std::vector<BinKvEntry> display{
          kv_section("name", localized(title, chinese_title(random), token + "_NAME")),
          kv_section("desc", localized("Complete " + random.title() + " on " + random.word() + " difficulty",
                                       "完成" + chinese_title(random), token + "_DESC")),
          kv_string("hidden", random.chance(10) ? "1" : "0"),
          kv_string("icon", random.hex(40) + ".jpg"),
          kv_string("icon_gray", random.hex(40) + ".jpg")};
      bits.push_back(kv_section(std::to_string(bit), {kv_string("name", fmt::format("ACH_{}_{}", group, bit)),
                                                     kv_section("display", std::move(display)),
                                                     kv_int32("bit", static_cast<std::int32_t>(bit))}));
    }
    stats.push_back(kv_section(std::to_string(group), {kv_string("type", "4"), kv_int32("id", static_cast<std::int32_t>(group)),
                                                       kv_section("bits", std::move(bits))}));
  }
  files.schema = write_binary_kv({kv_section(std::to_string(files.appid),
                                             {kv_string("gamename", random.title()), kv_int32("version", 12),
                                              kv_section("stats", std::move(stats))})});

  // Leaves the progress empty for about one game in eight, which generate_steam_machine takes as
  // the sign to write no progress file.
  if (random.chance(12)) return files;
  // How far the player got: some finished, many part-way, a few barely started.
  const std::uint32_t roll = random.below(100);
  // Rolls 0 to 9 finish everything, 10 to 24 give 80 to 99 percent, and the rest 0 to 79. It is a
  // chance per achievement, not an exact share.
  const std::uint32_t percent = roll < 10 ? 100 : roll < 25 ? 80 + random.below(20) : random.below(80);
  // The "crc" is a random number, not calculated from the content.
  std::vector<BinKvEntry> cache{kv_int32("crc", static_cast<std::int32_t>(random.next())), kv_int32("PendingChanges", 0)};
  for (std::uint32_t group = 1; group <= groups; ++group) {
    // A group the client has not synchronised yet has no block: its state is unknown.
    if (groups > 1 && random.chance(5)) continue;
    const std::uint32_t in_group = std::min<std::uint32_t>(32, count - (group - 1) * 32);
    std::uint32_t data = 0;
    std::vector<BinKvEntry> times;
    for (std::uint32_t bit = 0; bit < in_group; ++bit) {
      // At 100 percent this never skips and at 0 it always does; the group is then still written,
      // with data 0 and no times.
      if (random.below(100) >= percent) continue;
      // Set together with the time below, so each set bit has exactly one time under the same
      // number: bits 0 and 3 give data 9 and the times "0" and "3". The unsigned 1 keeps the shift
      // valid for bit 31.
      data |= 1u << bit;
      times.push_back(kv_int32(std::to_string(bit), static_cast<std::int32_t>(1500000000 + random.below(290000000))));
    }
    // With bit 31 set the cast gives a negative number, but the four bytes written are the same.
    cache.push_back(kv_section(std::to_string(group), {kv_int32("data", static_cast<std::int32_t>(data)),
                                                       kv_section("AchievementTimes", std::move(times))}));
  }
  files.progress = write_binary_kv({kv_section("cache", std::move(cache))});
  return files;
}

std::string generate_app_info(const MachineShape& shape) {
  Random random(shape.seed);
  AppInfoFile file;
  // Fixes these keys at table indices 0 to 6; other keys follow in order of first use.
  file.strings = {"appinfo", "appid", "common", "name", "type", "name_localized", "schinese"};
  file.records.reserve(shape.apps);
  // One generator runs through all the records, so each depends on those before it. Raising the
  // app count keeps the earlier records and adds new ones behind them.
  for (std::uint32_t n = 0; n < shape.apps; ++n) file.records.push_back(app_record_for(machine_appid(n), random));
  return write_app_info(file);
}

std::string generate_local_config(std::uint32_t records, std::uint64_t min_bytes, std::uint64_t seed) {
  // The constant gives this file a sequence different from that of other generators called with
  // the same seed.
  Random random(seed ^ 0x5151);
  std::string out = "\"UserLocalConfigStore\"\n{\n\t\"Broadcast\"\n\t{\n\t\t\"Permissions\"\t\t\"1\"\n\t}\n";
  out += "\t\"friends\"\n\t{\n\t\t\"PersonaName\"\t\t\"Player\"\n\t\t\"VoiceReceiveVolume\"\t\t\"0\"\n\t}\n";
  // The play records sit below Software, Valve, Steam, "apps". The top-level "apps" section
  // written later has the same name but holds only overlay settings, so a reader has to follow the
  // whole path.
  out += "\t\"Software\"\n\t{\n\t\t\"Valve\"\n\t\t{\n\t\t\t\"Steam\"\n\t\t\t{\n\t\t\t\t\"apps\"\n\t\t\t\t{\n";
  for (std::uint32_t i = 0; i < records; ++i) {
    // The stride of 3 matches generate_achievement_caches, so game n of the achievement files is
    // also record n here.
    const std::uint32_t appid = machine_appid(i * 3);
    // The play time key varies in its first letter, and its value runs from 1 to 50000, so no
    // record has zero play time.
    out += fmt::format("\t\t\t\t\t\"{}\"\n\t\t\t\t\t{{\n\t\t\t\t\t\t\"LastPlayed\"\t\t\"{}\"\n"
                       "\t\t\t\t\t\t\"{}\"\t\t\"{}\"\n",
                       appid, 1600000000 + random.below(100000000), random.chance(50) ? "Playtime" : "playtime",
                       1 + random.below(50000));
    // Puts a nested section inside some records, so a record does not always end at the first
    // closing brace.
    if (random.chance(30)) out += "\t\t\t\t\t\t\"cloud\"\n\t\t\t\t\t\t{\n\t\t\t\t\t\t\t\"last_sync_state\"\t\t\"synchronized\"\n\t\t\t\t\t\t}\n";
    out += "\t\t\t\t\t}\n";
  }
  out += "\t\t\t\t}\n\t\t\t\t\"LastPlayedTimesSyncTime\"\t\t\"1719591485\"\n\t\t\t}\n\t\t}\n\t}\n";
  // Unrelated sections the reader must walk past: per-app overlay settings
  // and the web storage with escaped JSON texts.
  out += "\t\"apps\"\n\t{\n";
  for (std::uint32_t i = 0; i < records / 2; ++i) {
    out += fmt::format("\t\t\"{}\"\n\t\t{{\n\t\t\t\"OverlayAppEnable\"\t\t\"1\"\n\t\t\t\"UseSteamControllerConfig\"\t\t\"2\"\n\t\t}}\n",
                       machine_appid(i * 7));
  }
  out += "\t}\n\t\"WebStorage\"\n\t{\n";
  std::uint64_t index = 0;
  // Pads the file towards the requested size. The 64 is added on the left because subtracting it
  // from an unsigned minimum of 0 would wrap to a huge number; as written, 0 adds no padding.
  while (out.size() + 64 < min_bytes) {
    // The running index keeps the keys distinct. Inside the value each JSON quote is written as
    // backslash and quote, so a reader that ignores escapes would end the string too early.
    out += fmt::format("\t\t\"LibraryDisplaySize_{}\"\t\t\"{{\\\"version\\\":{},\\\"value\\\":\\\"{}\\\",\\\"ts\\\":{}}}\"\n",
                       index++, random.below(5), random.hex(24), 1600000000 + random.below(100000000));
  }
  out += "\t}\n}\n";
  return out;
}

std::string generate_cloud_storage(std::uint32_t count, std::uint64_t seed) {
  Random random(seed ^ 0xC0C0);
  Json file = Json::array();
  // Stores each record as a pair of key and object and repeats the key inside the object, so the
  // two cannot differ.
  const auto add = [&](const std::string& key, Json record) {
    record["key"] = key;
    file.push_back(Json::array({key, std::move(record)}));
  };
  for (std::uint32_t i = 0; i < count; ++i) {
    // The first two collections get the fixed ids "favorite" and "hidden", so a count of 1 gives
    // favourites only and 0 an empty array.
    const std::string id = i == 0 ? "favorite" : i == 1 ? "hidden" : "uc-" + random.hex(12);
    Json added = Json::array();
    const std::uint32_t members = 1 + random.below(200);
    // Members are drawn with replacement from ids up to 1500000, so a collection may list an app
    // twice or name one that the app information does not contain.
    for (std::uint32_t m = 0; m < members; ++m) added.push_back(machine_appid(random.below(150000)));
    Json value = Json::object();
    value["id"] = id;
    value["name"] = i < 2 ? id : random.title();
    value["added"] = std::move(added);
    // Drawn separately from the members, so it usually names an app that was never added.
    value["removed"] = Json::array({machine_appid(random.below(150000))});
    // About one collection in ten also carries a filter, alongside its added and removed lists.
    if (random.chance(10)) value["filterSpec"] = Json::parse(R"({"nFormatVersion":2,"strSearchText":"","filterGroups":[{"rgOptions":[],"bAcceptUnion":false}],"setSuggestions":{}})");
    Json record = Json::object();
    record["timestamp"] = 1600000000 + random.below(100000000);
    // The collection is stored as a string of JSON within the JSON file, so a reader has to parse
    // twice.
    record["value"] = value.dump();
    record["conflictResolutionMethod"] = "custom";
    record["strMethodId"] = "union-collections";
    record["version"] = std::to_string(1000 + i);
    add("user-collections." + id, std::move(record));
    // Puts an unrelated record after collections 0, 10, 20 and so on. Its value is the text
    // "true", not a collection object, so readers have to select records by the key prefix.
    if (i % 10 == 0) {
      Json other = Json::object();
      other["timestamp"] = 1600000000 + random.below(100000000);
      other["value"] = "true";
      other["version"] = "1";
      add(fmt::format("NewContentRollup_{}", machine_appid(i)), std::move(other));
    }
  }
  return file.dump();
}

MachinePaths generate_steam_machine(const std::filesystem::path& folder, const MachineShape& shape) {
  MachinePaths paths;
  paths.root = folder / "Steam";
  paths.libraries.push_back(paths.root);
  for (std::uint32_t i = 1; i < shape.library_folders; ++i) paths.libraries.push_back(folder / fmt::format("Library{}", i));

  write_file(paths.root / "appcache" / "appinfo.vdf", generate_app_info(shape));

  Random random(shape.seed ^ 0xA11);
  std::vector<std::vector<std::uint32_t>> apps(paths.libraries.size());
  for (std::uint32_t n = 0; n < shape.installed; ++n) {
    const std::uint32_t appid = machine_appid(n * 2);
    const std::size_t library = n % paths.libraries.size();
    apps[library].push_back(appid);
    write_file(paths.libraries[library] / "steamapps" / fmt::format("appmanifest_{}.acf", appid),
               manifest_text(appid, random));
  }
  // The client keeps the list in two places; both name the same folders.
  const std::string folders = library_folders_text(paths.libraries, apps);
  write_file(paths.root / "config" / "libraryfolders.vdf", folders);
  write_file(paths.root / "steamapps" / "libraryfolders.vdf", folders);

  write_file(paths.root / "config" / "loginusers.vdf",
             fmt::format("\"users\"\n{{\n\t\"{}\"\n\t{{\n\t\t\"AccountName\"\t\t\"player\"\n\t\t\"PersonaName\"\t\t\"Player\"\n"
                         "\t\t\"RememberPassword\"\t\t\"1\"\n\t\t\"AutoLogin\"\t\t\"1\"\n\t\t\"MostRecent\"\t\t\"1\"\n"
                         "\t\t\"Timestamp\"\t\t\"1719828194\"\n\t}}\n}}\n",
                         kIndividualAccountBase + shape.account));
  const auto account_folder = paths.root / "userdata" / std::to_string(shape.account);
  write_file(account_folder / "config" / "localconfig.vdf", generate_local_config(shape.played, 0, shape.seed));
  write_file(account_folder / "config" / "cloudstorage" / "cloud-storage-namespace-1.json",
             generate_cloud_storage(shape.collections, shape.seed));
  if (shape.licences > 0) {
    write_licence_files(paths.root, shape);
  }
  const auto stats = paths.root / "appcache" / "stats";
  for (std::uint32_t n = 0; n < shape.achievement_games; ++n) {
    const auto files = generate_achievement_caches(n, shape.seed);
    write_file(stats / fmt::format("UserGameStatsSchema_{}.bin", files.appid), files.schema);
    if (!files.progress.empty()) {
      write_file(stats / fmt::format("UserGameStats_{}_{}.bin", shape.account, files.appid), files.progress);
    }
  }
  return paths;
}

}  // namespace zf::testing
