#include "core/platforms/collect.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <unordered_set>

#include "core/platforms/test_support.hpp"
#include "core/testing/appinfo_writer.hpp"

namespace zf::platforms {
namespace {

using testing::TempDir;

PlatformGame record(std::string source, std::string id, std::string title = "") {
  PlatformGame game;
  // The key must be made first: the next two lines move source and id away.
  game.media_key = make_media_key(source, id);
  game.source = std::move(source);
  game.source_id = std::move(id);
  game.title = std::move(title);
  return game;
}

// Works on its own copy, so it can wrap a record() call inside a batch list.
PlatformGame with_appid(PlatformGame game, std::uint32_t appid) {
  game.steam_app_id = appid;
  return game;
}

steam::SteamGame library_game(std::uint32_t appid, std::string name) {
  steam::SteamGame game;
  game.appid = appid;
  game.name = std::move(name);
  return game;
}

SourceBatch batch(std::vector<PlatformGame> games, std::string note) { return SourceBatch{std::move(games), std::move(note)}; }

// Sources that give fixed batches; the GOG source echoes the user name it was
// asked for in its note.
PlatformSources fixed_sources(SourceBatch manifests = {}, SourceBatch legendary = {}, SourceBatch xbox = {},
                              SourceBatch psplus = {}) {
  // The lambdas hold copies of the batches, so they stay valid after this function returns and
  // give the same answer on every call.
  PlatformSources sources;
  sources.epic_manifests = [manifests] { return manifests; };
  sources.legendary_metadata = [legendary](const std::unordered_set<std::string>&) { return legendary; };
  sources.xbox_catalog = [xbox](const std::filesystem::path&) { return xbox; };
  sources.psplus_pool = [psplus](net::RequestDeadline) { return psplus; };
  sources.gog_profile = [](std::string_view user, net::RequestDeadline) {
    // The ids are out of order and "2" comes twice, so any test that names a user also checks the
    // sorting and that the first GOG record of a key wins.
    return batch({record("gog", "2", "G"), record("gog", "1", "G1"), record("gog", "2", "again")},
                 "gog for [" + std::string(user) + "]");
  };
  return sources;
}

class Collect : public ::testing::Test {
 protected:
  Collect() {
    zf::testing::AppInfoFile file;
    // The three apps cover the name choices: a padded localised name that wins over the plain one,
    // a blank localised name that gives way to a padded plain one, and a plain name that is blank
    // itself.
    file.records.push_back(zf::testing::simple_app(20, "Twenty", "game", "  二十  "));
    file.records.push_back(zf::testing::simple_app(30, " Thirty ", "game", "   "));
    file.records.push_back(zf::testing::simple_app(40, "  ", "game"));
    root_.write("appcache/appinfo.vdf", zf::testing::write_app_info(file));
  }

  // The assets folder is set by default so that the Xbox reader is asked. It need not exist, since
  // the fixed reader ignores the path. Tests that want no Xbox batch pass std::nullopt.
  PlatformCollection collect(const PlatformSources& sources, std::optional<std::string> gog = std::nullopt,
                             std::vector<ImportedGame> imported = {},
                             std::optional<std::filesystem::path> assets = std::filesystem::path("assets")) {
    return collect_platform_games(root_.path(), assets, gog, library_, imported, sources);
  }

  static std::vector<std::string> texts(const PlatformCollection& collection) {
    std::vector<std::string> out;
    for (const auto& note : collection.notes) out.push_back(note.text);
    return out;
  }

  // Joins key and title with a space, so one list comparison checks order, identity and which of
  // several equal keys survived.
  static std::vector<std::string> keys(const PlatformCollection& collection) {
    std::vector<std::string> out;
    for (const auto& game : collection.games) out.push_back(game.media_key + " " + game.title);
    return out;
  }

  TempDir root_;
  std::vector<steam::SteamGame> library_ = {library_game(10, "Ten Owned"), library_game(570, "Dota 2")};
};

TEST_F(Collect, SortsBySourceThenMediaKeyKeepingEqualRecordsInOrder) {
  auto result = collect(fixed_sources(batch({record("epic", "b", "B"), record("epic", "a", "A")}, "epic note"), {},
                                      batch({record("xbox", "x", "First"), record("xbox", "a", "A"),
                                             record("xbox", "x", "Second")},
                                            "xbox note"),
                                      batch({with_appid(record("psplus", "9", "P"), 99)}, "ps note")),
                        "someone",
                        {ImportedGame{"ea", "e1", "EA Game", std::nullopt, std::nullopt, std::nullopt, true},
                         ImportedGame{"ubisoft", "u1", "Ubi", std::nullopt, std::nullopt, std::nullopt, true}});
  // The catalogue's repeated id is one record, the first's title.
  EXPECT_EQ(keys(result), (std::vector<std::string>{"ea|e1 EA Game", "epic|a A", "epic|b B", "gog|1 G1", "gog|2 G",
                                                    "psplus|9 P", "ubisoft|u1 Ubi", "xbox|a A", "xbox|x First"}));
  EXPECT_EQ(texts(result), (std::vector<std::string>{"epic note", "xbox note", "ps note", "gog for [someone]"}));
  EXPECT_EQ(join_notes(result.notes), "epic note + xbox note + ps note + gog for [someone]");
}

TEST_F(Collect, LauncherRecordWinsOverLegendaryWithTheSameKey) {
  auto result = collect(fixed_sources(batch({record("epic", "Sugar", "From manifest")}, "manifests"),
                                      batch({record("epic", "Sugar", "From metadata"), record("epic", "Other", "O")},
                                            "metadata")),
                        std::nullopt, {}, std::nullopt);
  EXPECT_EQ(keys(result), (std::vector<std::string>{"epic|Other O", "epic|Sugar From manifest"}));
  EXPECT_EQ(texts(result), (std::vector<std::string>{"manifests；metadata"}));
}

TEST_F(Collect, NotesKeepTheKindOfTheirSource) {
  SourceBatch failed = batch({}, "ps failed");
  failed.note_kind = NoteKind::Warning;
  SourceBatch metadata = batch({}, "metadata unreadable");
  metadata.note_kind = NoteKind::Warning;
  auto result = collect(fixed_sources(batch({}, "manifests"), metadata, batch({}, "xbox"), failed), std::nullopt,
                        {ImportedGame{"ea", "e1", "EA Game", std::nullopt, std::nullopt, std::nullopt, true}});
  EXPECT_EQ(result.notes, (std::vector<SourceNote>{{NoteKind::Warning, "manifests；metadata unreadable", "epic", ""},
                                                  {NoteKind::Info, "xbox", "xbox", ""},
                                                  {NoteKind::Warning, "ps failed", "psplus", ""}}));
  EXPECT_EQ(to_json(result.notes)[2], (Json{{"text", "ps failed"}, {"kind", "warning"}, {"source", "psplus"}}));
  EXPECT_EQ(to_json(result.notes)[1].dump(), R"({"text":"xbox","kind":"info","source":"xbox"})");
}

TEST_F(Collect, NoteDetailsReachTheLogLineButNotThePage) {
  SourceBatch manifests = batch({}, "manifests");
  manifests.note_detail = "folder A";
  SourceBatch metadata = batch({}, "metadata");
  metadata.note_detail = "folder B";
  SourceBatch pool = batch({}, "ps failed");
  pool.note_detail = "GET https://a failed";
  auto result = collect(fixed_sources(manifests, metadata, {}, pool), std::nullopt, {});
  ASSERT_EQ(result.notes.size(), 2u);
  EXPECT_EQ(result.notes[0].detail, "folder A；folder B");
  EXPECT_EQ(join_notes(result.notes), "manifests；metadata（folder A；folder B） + ps failed（GET https://a failed）");
  EXPECT_EQ(to_json(result.notes)[1], (Json{{"text", "ps failed"}, {"kind", "info"}, {"source", "psplus"}}));
}

// Title and cover are filled independently. The first launcher title is one space, which counts as
// none, so both values come from the metadata. The second keeps its own title and takes only the
// cover.
TEST_F(Collect, LauncherRecordTakesTheLegendaryTitleAndCoverWhereItHasNone) {
  PlatformGame legendary = record("epic", "ns:item", "Rocket League®");
  legendary.cover_url = "https://cdn1.epicgames.com/tall";
  PlatformGame titled = record("epic", "ns:other", "Legendary title");
  titled.cover_url = "https://cdn1.epicgames.com/other";
  PlatformSources sources = fixed_sources(batch({record("epic", "ns:item", " "), record("epic", "ns:other", "Launcher")}, ""),
                                          batch({legendary, titled}, ""));
  std::unordered_set<std::string> keys_given;
  // Replaces the fixed reader to record its argument. Capturing by reference is fine because
  // collect() runs while these locals are alive.
  sources.legendary_metadata = [&](const std::unordered_set<std::string>& listed) {
    keys_given = listed;
    return batch({legendary, titled}, "");
  };
  auto result = collect(sources, std::nullopt, {}, std::nullopt);
  // The reader is handed full media keys with the "epic|" prefix, not bare source ids.
  EXPECT_EQ(keys_given, (std::unordered_set<std::string>{"epic|ns:item", "epic|ns:other"}));
  ASSERT_EQ(result.games.size(), 2u);
  EXPECT_EQ(result.games[0].title, "Rocket League®");
  EXPECT_EQ(result.games[0].cover_url, "https://cdn1.epicgames.com/tall");
  EXPECT_EQ(result.games[1].title, "Launcher");
  EXPECT_EQ(result.games[1].cover_url, "https://cdn1.epicgames.com/other");
}

// The deadline is worked out somewhere inside the call, so it must lie between the clock readings
// taken before and after it, each shifted by the budget. That avoids an exact time comparison,
// which would be flaky.
TEST_F(Collect, NetworkSourcesShareOneBudget) {
  PlatformSources sources = fixed_sources();
  std::vector<net::RequestDeadline> given;
  // The two network readers run at the same time, so their writes to the shared vector need a
  // lock. Which one is recorded first is not fixed, hence the same check for both.
  std::mutex lock;
  sources.psplus_pool = [&](net::RequestDeadline until) {
    std::lock_guard guard(lock);
    given.push_back(until);
    return SourceBatch{};
  };
  sources.gog_profile = [&](std::string_view, net::RequestDeadline until) {
    std::lock_guard guard(lock);
    given.push_back(until);
    return SourceBatch{};
  };
  const auto before = std::chrono::steady_clock::now();
  // A user name is needed here; without one the GOG reader is not called and only one deadline
  // would be recorded.
  collect(sources, "someone");
  const auto after = std::chrono::steady_clock::now();
  ASSERT_EQ(given.size(), 2u);
  for (const auto& until : given) {
    ASSERT_TRUE(until);
    EXPECT_GE(*until, before + kNetworkSourcesBudget);
    EXPECT_LE(*until, after + kNetworkSourcesBudget);
  }
}

TEST_F(Collect, AnInstallAndAnImportOfOneGameAreOneRecord) {
  PlatformGame installed = record("epic", "ns:abc", "Control");
  installed.install = LauncherInstall{Launcher::EpicLauncher, "ns", "abc", "Control"};
  auto result = collect(fixed_sources(batch({installed}, "")), std::nullopt,
                        {ImportedGame{"epic", "ns:abc", "Control (import)", std::nullopt, 42, "https://c", true}});
  ASSERT_EQ(result.games.size(), 1u);
  const PlatformGame& game = result.games[0];
  EXPECT_EQ(game.media_key, "epic|ns:abc");
  EXPECT_EQ(game.title, "Control");  // the launcher's own
  EXPECT_TRUE(game.install);
  EXPECT_EQ(game.playtime_minutes, 42u);
  EXPECT_EQ(game.cover_url, "https://c");
  EXPECT_EQ(game.owned, true);
  EXPECT_TRUE(texts(result).empty());
}

TEST_F(Collect, TwoLaunchersOfOneStoresGameAreOneRecordWithTheLatestPlay) {
  PlatformGame galaxy = record("gog", "1207664663", "The Witcher 3");
  galaxy.playtime_minutes = 600;
  galaxy.last_played_at = "2023-01-01T00:00:00Z";
  PlatformGame lutris = record("gog", "1207664663", "巫师 3");
  lutris.install = LauncherInstall{Launcher::Lutris, "", "", "7"};
  lutris.install_dir = std::filesystem::path("/games/witcher3");
  lutris.size_on_disk = 5;
  lutris.last_played_at = "2024-05-06T07:08:09Z";
  PlatformSources sources = fixed_sources();
  sources.local_launchers = [&] {
    return std::vector<SourceBatch>{batch({galaxy}, "GOG GALAXY"), batch({lutris, record("lutris", "8", "Doom")}, "Lutris")};
  };
  auto result = collect(sources);
  EXPECT_EQ(keys(result), (std::vector<std::string>{"gog|1207664663 The Witcher 3", "lutris|8 Doom"}));
  const PlatformGame& game = result.games[0];
  EXPECT_EQ(game.playtime_minutes, 600u);
  EXPECT_EQ(game.last_played_at, "2024-05-06T07:08:09Z");
  ASSERT_TRUE(game.install);
  EXPECT_EQ(game.install->launcher, Launcher::Lutris);
  EXPECT_EQ(game.install_dir, std::filesystem::path("/games/witcher3"));
  EXPECT_EQ(game.size_on_disk, 5u);
  EXPECT_EQ(texts(result), (std::vector<std::string>{"GOG GALAXY", "Lutris"}));
}

PlatformGame marked(std::vector<std::string> tags, std::optional<bool> favorite, std::optional<bool> hidden,
                    Launcher by) {
  PlatformGame game = record("gog", "1", "G");
  game.tags = std::move(tags);
  game.favorite = favorite;
  game.hidden = hidden;
  game.marks_by = {by};
  return game;
}

TEST_F(Collect, TwoLaunchersMarksOfOneGameMerge) {
  struct Case {
    PlatformGame first;
    PlatformGame second;
    std::vector<std::string> tags;
    std::optional<bool> favorite;
    std::optional<bool> hidden;
  };
  const auto lutris = Launcher::Lutris;
  const auto galaxy = Launcher::GogGalaxy;
  const Case cases[] = {
      // Tags are united; a favourite in either is one.
      {marked({"RPG", "A"}, false, false, lutris), marked({"A", "B"}, std::nullopt, std::nullopt, galaxy),
       {"RPG", "A", "B"}, false, false},
      {marked({}, false, std::nullopt, lutris), marked({}, true, std::nullopt, galaxy), {}, true, std::nullopt},
      // Hidden only when every launcher that knows says so.
      {marked({}, std::nullopt, true, lutris), marked({}, std::nullopt, false, galaxy), {}, std::nullopt, false},
      {marked({}, std::nullopt, true, lutris), marked({}, std::nullopt, true, galaxy), {}, std::nullopt, true},
      {marked({}, std::nullopt, true, lutris), marked({}, std::nullopt, std::nullopt, galaxy), {}, std::nullopt, true},
      {record("gog", "1", "G"), marked({"X"}, std::nullopt, true, galaxy), {"X"}, std::nullopt, true},
  };
  for (const Case& each : cases) {
    PlatformSources sources = fixed_sources();
    sources.local_launchers = [&] { return std::vector<SourceBatch>{batch({each.first}, ""), batch({each.second}, "")}; };
    const auto result = collect(sources);
    ASSERT_EQ(result.games.size(), 1u);
    const PlatformGame& game = result.games[0];
    EXPECT_EQ(game.tags, each.tags);
    EXPECT_EQ(game.favorite, each.favorite);
    EXPECT_EQ(game.hidden, each.hidden);
    std::vector<Launcher> by = each.first.marks_by;
    by.insert(by.end(), each.second.marks_by.begin(), each.second.marks_by.end());
    EXPECT_EQ(game.marks_by, by);
  }
}

TEST_F(Collect, TheSameExportTwiceOrARepeatedIdIsOneRecord) {
  const ImportedGame first{"ea", "e1", "EA Game", std::nullopt, 30, std::nullopt, false};
  const ImportedGame again{"ea", "e1", "EA Game", std::nullopt, 90, std::nullopt, true};
  const ImportedGame less{"ea", "e1", "EA Game", std::nullopt, 10, std::nullopt, std::nullopt};
  const ImportedGame other{"ea", "e2", "Other", std::nullopt, std::nullopt, std::nullopt, true};
  auto result = collect(fixed_sources(), std::nullopt, {first, other, again, less, other});
  EXPECT_EQ(keys(result), (std::vector<std::string>{"ea|e1 EA Game", "ea|e2 Other"}));
  // Owned when any says so; the longest play time.
  EXPECT_EQ(result.games[0].owned, true);
  EXPECT_EQ(result.games[0].playtime_minutes, 90u);
}

// Three outcomes: a title match takes the library's id and name; an id of its own that the library
// lacks is kept and marked not owned; an entry with neither leaves the Steam fields unset.
TEST_F(Collect, ImportedEntryTakesMatchOrItsOwnAppId) {
  auto result = collect(fixed_sources(), std::nullopt,
                        {ImportedGame{"ea", "a", "Dota 2", std::nullopt, std::nullopt, std::nullopt, true},
                         ImportedGame{"ea", "b", "Unknown", 777, std::nullopt, std::nullopt, true},
                         ImportedGame{"ea", "c", "Nothing Like It", std::nullopt, std::nullopt, std::nullopt, true}});
  ASSERT_EQ(result.games.size(), 3u);
  EXPECT_EQ(result.games[0].steam_app_id, 570u);
  EXPECT_EQ(result.games[0].steam_owned, true);
  EXPECT_EQ(result.games[0].steam_match_name, "Dota 2");
  EXPECT_EQ(result.games[1].steam_app_id, 777u);
  EXPECT_EQ(result.games[1].steam_owned, false);
  EXPECT_EQ(result.games[1].steam_match_name, std::nullopt);
  // Comparing the whole record proves that ownership is unset here, not false as for entry b.
  EXPECT_EQ(result.games[2], (PlatformGame{"ea|c", "ea", "c", "Nothing Like It", true}));
}

// Record 1 is named by the library, 2 and 3 by the cache with the padding trimmed. Record 4 finds
// only a blank name and 5 no entry, so both stay empty. Record 6 has no app id to look up, so its
// two spaces are left as they were.
TEST_F(Collect, EmptyTitlesComeFromTheLibraryThenAppInformation) {
  auto result = collect(fixed_sources({}, {}, {},
                                      batch({with_appid(record("psplus", "1"), 10), with_appid(record("psplus", "2"), 20),
                                             with_appid(record("psplus", "3"), 30), with_appid(record("psplus", "4"), 40),
                                             with_appid(record("psplus", "5"), 50), record("psplus", "6", "  ")},
                                            "ps")));
  ASSERT_EQ(result.games.size(), 6u);
  EXPECT_EQ(result.games[0].title, "Ten Owned");
  EXPECT_EQ(result.games[0].steam_owned, true);
  EXPECT_EQ(result.games[0].steam_match_name, "Ten Owned");
  EXPECT_EQ(result.games[1].title, "二十");
  EXPECT_EQ(result.games[1].steam_owned, false);
  EXPECT_EQ(result.games[2].title, "Thirty");
  EXPECT_EQ(result.games[3].title, "");
  EXPECT_EQ(result.games[4].title, "");
  EXPECT_EQ(result.games[4].steam_owned, false);
  EXPECT_EQ(result.games[5].title, "  ");
  EXPECT_EQ(result.games[5].steam_owned, std::nullopt);
}

// Ownership is worked out again from the library whatever the source said: 12345 is not in it, so
// true becomes false, even though the title matches Dota 2. The id and match name already given
// are not overwritten. The second record goes the other way, from false to true.
TEST_F(Collect, SteamPassReplacesOwnershipButKeepsGivenIdAndName) {
  PlatformGame given = with_appid(record("xbox", "x", "Dota 2"), 12345);
  given.steam_owned = true;
  given.steam_match_name = "Kept";
  PlatformGame matched = record("xbox", "y", "Dota 2");
  matched.steam_owned = false;
  auto result = collect(fixed_sources({}, {}, batch({given, matched}, "")));
  ASSERT_EQ(result.games.size(), 2u);
  EXPECT_EQ(result.games[0].steam_app_id, 12345u);
  EXPECT_EQ(result.games[0].steam_owned, false);
  EXPECT_EQ(result.games[0].steam_match_name, "Kept");
  EXPECT_EQ(result.games[1].steam_app_id, 570u);
  EXPECT_EQ(result.games[1].steam_owned, true);
  EXPECT_EQ(result.games[1].steam_match_name, "Dota 2");
}

TEST_F(Collect, BlankGogUserNameAsksNoProfile) {
  for (std::optional<std::string> user : {std::optional<std::string>(), std::optional<std::string>(""),
                                          std::optional<std::string>(" \t\u3000")}) {
    auto result = collect(fixed_sources(), user);
    EXPECT_TRUE(result.games.empty());
    EXPECT_TRUE(result.notes.empty());
  }
  auto trimmed = collect(fixed_sources(), " bob ");
  EXPECT_EQ(texts(trimmed), (std::vector<std::string>{"gog for [bob]"}));
  EXPECT_EQ(keys(trimmed), (std::vector<std::string>{"gog|1 G1", "gog|2 G"}));
}

// The Xbox reader would return a record and a note; both are absent, so the batch was not taken at
// all.
TEST_F(Collect, WithoutAssetsFolderThereIsNoXboxBatch) {
  auto result = collect(fixed_sources({}, {}, batch({record("xbox", "a", "A")}, "xbox note")), std::nullopt, {},
                        std::nullopt);
  EXPECT_TRUE(result.games.empty());
  EXPECT_TRUE(result.notes.empty());
}

TEST_F(Collect, NoteWithoutRecordsIsKept) {
  auto result = collect(fixed_sources({}, {}, {}, batch({}, "PS Plus 会免池取数失败：x")));
  EXPECT_TRUE(result.games.empty());
  EXPECT_EQ(texts(result), (std::vector<std::string>{"PS Plus 会免池取数失败：x"}));
}

// Neither the library nor a cache file can name app 20 here. The record must still come through,
// with an empty title and ownership false, since it does have an app id.
TEST_F(Collect, MissingAppInformationOnlyLeavesTitlesEmpty) {
  TempDir empty_root;
  std::vector<steam::SteamGame> no_library;
  auto result = collect_platform_games(empty_root.path(), std::nullopt, std::nullopt, no_library, {},
                                       fixed_sources({}, {}, {}, batch({with_appid(record("psplus", "1"), 20)}, "")));
  ASSERT_EQ(result.games.size(), 1u);
  EXPECT_EQ(result.games[0].title, "");
  EXPECT_EQ(result.games[0].steam_owned, false);
}

}  // namespace
}  // namespace zf::platforms
