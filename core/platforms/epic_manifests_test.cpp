#include "core/platforms/epic_manifests.hpp"

#include <gtest/gtest.h>

#include "core/platforms/test_support.hpp"

namespace zf::platforms {
namespace {

using testing::padded_json;
using testing::ScopedEnv;
using testing::TempDir;

const std::filesystem::path kTestdata = ZF_TESTDATA_DIR;

struct ManifestCase {
  // Becomes part of the test's name, so GoogleTest needs it to be unique and made of letters and
  // digits.
  const char* name;
  const char* text;
  const char* source_id;  // nullptr: no record
  const char* title;
};

class EpicManifestTable : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(EpicManifestTable, GivesIdAndTitle) {
  const auto& c = GetParam();
  auto game = epic_game_from_manifest(c.text);
  // Return early: the checks below would dereference an empty optional and build a string from a
  // null pointer.
  if (c.source_id == nullptr) {
    EXPECT_FALSE(game.has_value());
    return;
  }
  ASSERT_TRUE(game.has_value());
  EXPECT_EQ(game->source_id, c.source_id);
  EXPECT_EQ(game->media_key, std::string("epic|") + c.source_id);
  EXPECT_EQ(game->title, c.title);
  EXPECT_EQ(game->source, "epic");
  EXPECT_EQ(game->owned, true);
  EXPECT_EQ(game->cover_url, std::nullopt);
}

// Besides the id choices, the cases pin that a numeric DisplayName becomes text (2077 gives
// "2077"), that ids and titles are not trimmed, and that a display name alone makes no record.
INSTANTIATE_TEST_SUITE_P(
    Cases, EpicManifestTable,
    ::testing::Values(
        ManifestCase{"NamespaceAndItem", R"({"CatalogNamespace":"ns","CatalogItemId":"item1","DisplayName":"G"})",
                     "ns:item1", "G"},
        ManifestCase{"EmptyNamespace", R"({"CatalogNamespace":"","CatalogItemId":"item1","AppName":"A"})", "item1",
                     "A"},
        ManifestCase{"EmptyItemUsesAppName", R"({"CatalogNamespace":"ns","CatalogItemId":"","AppName":"App"})",
                     "App", "App"},
        ManifestCase{"NumberDisplayName", R"({"AppName":"A","DisplayName":2077})", "A", "2077"},
        ManifestCase{"UntrimmedTexts", R"({"AppName":" A ","DisplayName":" T "})", " A ", " T "},
        ManifestCase{"NoIds", R"({"DisplayName":"Only a name"})", nullptr, nullptr},
        ManifestCase{"NotAnObject", R"(["AppName"])", nullptr, nullptr},
        ManifestCase{"NotJson", "{\"AppName\":", nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EpicManifests, AManifestWithAnAppNameIsAnInstallOfTheLauncher) {
  EXPECT_EQ(epic_game_from_manifest(R"({"CatalogNamespace":"ns","CatalogItemId":"item1","AppName":"App"})")->install,
            (LauncherInstall{Launcher::EpicLauncher, "ns", "item1", "App"}));
  EXPECT_EQ(epic_game_from_manifest(R"({"CatalogNamespace":"ns","CatalogItemId":"item1"})")->install, std::nullopt);
}

TEST(EpicManifests, ReadsRealLauncherManifest) {
  TempDir data;
  data.copy_in(kTestdata / "launchers/epic_unreal_tournament.item",
               "Epic/EpicGamesLauncher/Data/Manifests/8AAFB83044E76B812D3D8C9652E8C13C.item");
  ScopedEnv env("ProgramData", data.path().string());
  SourceBatch batch = read_epic_manifests();
  ASSERT_EQ(batch.games.size(), 1u);
  EXPECT_EQ(batch.games[0].media_key, "epic|ut:b8538c739273426aa35a98220e258d55");
  EXPECT_EQ(batch.games[0].title, "Unreal Tournament");
  EXPECT_EQ(batch.games[0].install, (LauncherInstall{Launcher::EpicLauncher, "ut", "b8538c739273426aa35a98220e258d55",
                                                     "UnrealTournamentDev"}));
  EXPECT_EQ(batch.games[0].install_dir, std::filesystem::path("$InstallLocation$"));
  EXPECT_EQ(batch.games[0].size_on_disk, 20771500286u);
  EXPECT_EQ(batch.note, "Epic 启动器：本机装了 1 个游戏");
  EXPECT_EQ(batch.note_detail, "清单目录 " + (data.path() / "Epic/EpicGamesLauncher/Data/Manifests").string());
  EXPECT_EQ(batch.note_kind, NoteKind::Info);
}

// Six entries, one survivor. The others fail on an upper-case extension, a different extension,
// one byte over the limit, invalid UTF-8, and being a directory.
TEST(EpicManifests, ReadsOnlyLowerCaseItemFilesUpToTheSizeLimit) {
  TempDir data;
  const std::filesystem::path folder = "Epic/EpicGamesLauncher/Data/Manifests";
  data.write(folder / "upper.ITEM", R"({"AppName":"Upper"})");
  data.write(folder / "other.json", R"({"AppName":"Json"})");
  // Padded to exactly the limit, which is still accepted; the next file is one byte longer and is
  // not.
  data.write(folder / "at_limit.item", padded_json(R"({"AppName":"AtLimit"})", 262144));
  data.write(folder / "over_limit.item", padded_json(R"({"AppName":"OverLimit"})", 262145));
  // The byte 0xE9 followed by a quote is "é" in Latin-1 but not valid UTF-8.
  data.write(folder / "latin1.item", "{\"AppName\":\"L\xe9\"}");
  std::filesystem::create_directories(data.path() / folder / "sub.item");
  ScopedEnv env("ProgramData", data.path().string());
  SourceBatch batch = read_epic_manifests();
  ASSERT_EQ(batch.games.size(), 1u);
  EXPECT_EQ(batch.games[0].source_id, "AtLimit");
}

TEST(EpicManifests, StopsAfterTwoThousandEntries) {
  TempDir data;
  const std::filesystem::path folder = "Epic/EpicGamesLauncher/Data/Manifests";
  // One file more than the limit. They all carry the same app name, so the count of 2000 also
  // shows that the reader does not merge equal ids.
  for (int i = 0; i < 2001; ++i) data.write(folder / (std::to_string(i) + ".item"), "{\"AppName\":\"A\"}");
  ScopedEnv env("ProgramData", data.path().string());
  EXPECT_EQ(read_epic_manifests().games.size(), 2000u);
}

TEST(EpicManifests, EmptyFolderStillGivesNote) {
  TempDir data;
  std::filesystem::create_directories(data.path() / "Epic/EpicGamesLauncher/Data/Manifests");
  ScopedEnv env("ProgramData", data.path().string());
  SourceBatch batch = read_epic_manifests();
  EXPECT_TRUE(batch.games.empty());
  EXPECT_NE(batch.note.find("本机装了 0 个游戏"), std::string::npos);
}

// A blank value must not fall back to the default folder, and must not be used as a relative path
// either.
TEST(EpicManifests, BlankProgramDataReadsNothing) {
  ScopedEnv env("ProgramData", "  \t");
  SourceBatch batch = read_epic_manifests();
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note, "");
}

TEST(EpicManifests, MissingFolderGivesNoNote) {
  TempDir data;
  ScopedEnv env("ProgramData", data.path().string());
  SourceBatch batch = read_epic_manifests();
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note, "");
}

TEST(EpicManifests, UnsetProgramDataTriesTheWindowsDefault) {
  // The default folder does not exist on a test machine; the reader must just
  // find nothing.
  ScopedEnv env("ProgramData", std::nullopt);
  SourceBatch batch = read_epic_manifests();
  EXPECT_TRUE(batch.games.empty());
  EXPECT_EQ(batch.note, "");
}

}  // namespace
}  // namespace zf::platforms
