#include "core/platforms/export_import.hpp"

#include <gtest/gtest.h>

namespace zf::platforms {
namespace {

const std::filesystem::path kExports = std::filesystem::path(ZF_TESTDATA_DIR) / "export";

// Passes the parse result on even when it holds no document, because a text that is not JSON can
// still be recognised by its file name: "not json" in "Ea-Library.json" gives Ea.
std::optional<ExportStore> recognize(std::string_view text, std::string_view name) {
  return recognize_export_store(parse_json(text), name);
}

struct RecognitionCase {
  // Becomes the last part of the generated test name, so it has to be unique within the suite and
  // made of letters, digits or underscores.
  const char* name;
  const char* text;
  const char* file_name;
  // nullopt means that no store may be recognised.
  std::optional<ExportStore> store;
};

class ExportRecognition : public ::testing::TestWithParam<RecognitionCase> {};

TEST_P(ExportRecognition, FindsTheStore) {
  const auto& c = GetParam();
  EXPECT_EQ(recognize(c.text, c.file_name), c.store);
}

// The cases follow the order of precedence. A known `source` beats the file name, so
// "ea-juno-entitlements" in "epic-library.json" gives Ea, while an unknown one such as "tool" lets
// the name decide. The cases named "x" leave only the first entry to go by: there a member counts
// by being present, even when null or empty, and `catalogItemId` wins over `spaceId`. A second
// entry is not consulted, even when the first one says nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportRecognition,
    ::testing::Values(
        RecognitionCase{"EpicSource", R"({"source":"epic-library-service"})", "x.json", ExportStore::Epic},
        RecognitionCase{"UbisoftSource", R"({"source":"ubisoft-ubiconnect-entitlements"})", "ea-library.json",
                        ExportStore::Ubisoft},
        RecognitionCase{"EaSourceWinsOverName", R"({"source":"ea-juno-entitlements"})", "epic-library.json",
                        ExportStore::Ea},
        RecognitionCase{"SourceIsExact", R"({"source":"EA-JUNO-ENTITLEMENTS"})", "x.json", std::nullopt},
        RecognitionCase{"MixedCaseName", R"({})", "My-Epic-Library.JSON", ExportStore::Epic},
        RecognitionCase{"UbisoftName", R"({})", "UBISOFT-LIBRARY.json", ExportStore::Ubisoft},
        RecognitionCase{"EaName", "not json", "Ea-Library.json", ExportStore::Ea},
        RecognitionCase{"OtherSourceFallsBackToName", R"({"source":"tool"})", "ea-library.json", ExportStore::Ea},
        RecognitionCase{"FirstEntryNamespace", R"({"games":[{"namespace":null}]})", "x", ExportStore::Epic},
        RecognitionCase{"FirstEntryCatalogItem", R"({"games":[{"catalogItemId":1,"spaceId":2}]})", "x",
                        ExportStore::Epic},
        RecognitionCase{"FirstEntrySpaceId", R"({"games":[{"spaceId":""},{"gameSlug":"a"}]})", "x",
                        ExportStore::Ubisoft},
        RecognitionCase{"FirstEntryOfferId", R"({"games":[{"originOfferId":1}]})", "x", ExportStore::Ea},
        RecognitionCase{"FirstEntryOnlyCounts", R"({"games":[{"name":"a"},{"spaceId":"b"}]})", "x", std::nullopt},
        RecognitionCase{"FirstEntryNotObject", R"({"games":[1,{"spaceId":"b"}]})", "x", std::nullopt},
        RecognitionCase{"EmptyGames", R"({"games":[]})", "x", std::nullopt},
        RecognitionCase{"TopLevelArray", R"([{"spaceId":"b"}])", "x", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct NumberCase {
  const char* json;
  std::optional<std::uint64_t> value;
};

TEST(ExportNumber, AcceptsIntegersAndDigitTexts) {
  // The upper bound is tested on both sides and in both forms: 18446744073709551615 is the largest
  // 64-bit value, and one more gives none, as a number and as a text. "5.0" is refused although
  // its value is whole, because it parses as a floating-point number.
  const NumberCase cases[] = {
      {"570", 570},
      {"0", 0},
      {"18446744073709551615", 18446744073709551615ull},
      {R"("+570")", 570},
      {R"("0042")", 42},
      {R"("18446744073709551615")", 18446744073709551615ull},
      {R"("18446744073709551616")", std::nullopt},
      {R"("57a0")", std::nullopt},
      {R"("")", std::nullopt},
      {R"("+")", std::nullopt},
      {R"("-5")", std::nullopt},
      {R"(" 5")", std::nullopt},
      {R"("++5")", std::nullopt},
      {"-5", std::nullopt},
      {"5.0", std::nullopt},
      {"18446744073709551616", std::nullopt},
      {"true", std::nullopt},
      {"null", std::nullopt},
  };
  for (const auto& c : cases) {
    // Quotes inside a raw string belong to the JSON, so `"+570"` arrives as a text and 570 as a
    // number. Each case must be valid JSON itself, since a parse error here throws instead of
    // giving none.
    const Json value = Json::parse(c.json);
    EXPECT_EQ(export_number(&value), c.value) << c.json;
  }
  // A null pointer stands for an absent member and gives none, like an unusable value.
  EXPECT_EQ(export_number(nullptr), std::nullopt);
}

// One entry and the id and title it must give. `title` is compared only when `source_id` is set,
// so skipped cases leave both null.
struct EntryCase {
  const char* name;
  ExportStore store;
  const char* entry;
  const char* source_id;  // nullptr: skipped
  const char* title;
};

class ExportEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ExportEntry, GivesIdOrIsSkipped) {
  const auto& c = GetParam();
  auto game = imported_game_from_entry(Json::parse(c.entry), c.store);
  if (c.source_id == nullptr) {
    EXPECT_FALSE(game.has_value());
    // The remaining checks dereference the game, which a skipped entry does not have.
    return;
  }
  ASSERT_TRUE(game.has_value());
  EXPECT_EQ(game->source, store_key(c.store));
  EXPECT_EQ(game->source_id, c.source_id);
  EXPECT_EQ(game->title, c.title);
  // An export entry counts as owned without saying so, and it brings no cover; both hold for every
  // store in the table.
  EXPECT_EQ(game->owned, true);
  EXPECT_EQ(game->cover_url, std::nullopt);
}

// Each store has its own fallback for the id. Epic joins namespace and item as "ns:abc", uses the
// item alone without a namespace, and falls back to the name without an item, dropping the
// namespace. EA tries slug, offer id and name in turn, passing over an empty slug and writing the
// number 1234 as "1234". Ubisoft has no fallback, so a missing `spaceId` skips the entry. Only the
// JSON value false in `resolved` skips an entry; the text "false" does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportEntry,
    ::testing::Values(
        EntryCase{"EpicNamespaceAndItem", ExportStore::Epic, R"({"namespace":"ns","catalogItemId":"abc","name":"N"})",
                  "ns:abc", "N"},
        EntryCase{"EpicItemOnly", ExportStore::Epic, R"({"catalogItemId":"abc","name":"N"})", "abc", "N"},
        EntryCase{"EpicNameOnly", ExportStore::Epic, R"({"namespace":"ns","name":"N"})", "N", "N"},
        EntryCase{"EpicWithoutName", ExportStore::Epic, R"({"namespace":"ns","catalogItemId":"abc"})", nullptr,
                  nullptr},
        EntryCase{"UbisoftBoth", ExportStore::Ubisoft, R"({"spaceId":"s","name":"N"})", "s", "N"},
        EntryCase{"UbisoftNoSpace", ExportStore::Ubisoft, R"({"name":"N"})", nullptr, nullptr},
        EntryCase{"EaSlug", ExportStore::Ea, R"({"gameSlug":"slug","originOfferId":"1","name":"N"})", "slug", "N"},
        EntryCase{"EaOfferNumber", ExportStore::Ea, R"({"gameSlug":"","originOfferId":1234,"name":"N"})", "1234",
                  "N"},
        EntryCase{"EaName", ExportStore::Ea, R"({"name":"N"})", "N", "N"},
        EntryCase{"ResolvedFalse", ExportStore::Ea, R"({"name":"N","resolved":false})", nullptr, nullptr},
        EntryCase{"ResolvedTextFalse", ExportStore::Ea, R"({"name":"N","resolved":"false"})", "N", "N"},
        EntryCase{"ResolvedTrue", ExportStore::Ea, R"({"name":"N","resolved":true})", "N", "N"},
        EntryCase{"NotObject", ExportStore::Ea, R"("N")", nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// 4294967866 is 2^32 + 570, so keeping the low 32 bits leaves 570. In the second entry neither
// number is readable; that empties the two fields but keeps the game, since only title and id
// decide whether an entry is skipped.
TEST(ExportEntry, ReadsSteamAppIdLowBitsAndPlaytime) {
  auto game = imported_game_from_entry(
      Json::parse(R"({"name":"N","steamAppId":4294967866,"playtimeMinutes":"+15"})"), ExportStore::Ea);
  ASSERT_TRUE(game.has_value());
  EXPECT_EQ(game->steam_app_id, 570u);
  EXPECT_EQ(game->playtime_minutes, 15u);
  auto bad = imported_game_from_entry(Json::parse(R"({"name":"N","steamAppId":"57a0","playtimeMinutes":1.5})"),
                                      ExportStore::Ea);
  ASSERT_TRUE(bad.has_value());
  EXPECT_EQ(bad->steam_app_id, std::nullopt);
  EXPECT_EQ(bad->playtime_minutes, std::nullopt);
}

TEST(ExportText, UnrecognisedNonJsonGetsTheSourceLineNotTheJsonLine) {
  auto result = read_export_text("not json", "notes.txt");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ExportErrorKind::Unrecognised);
  EXPECT_EQ(result.error().text, "识别不出这个导出文件的来源（既没有 source 字段，文件名也不匹配已知前缀）");
}

TEST(ExportText, RecognisedNameWithBrokenJsonGivesParserError) {
  auto result = read_export_text("not json", "ea-library.json");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ExportErrorKind::NotJson);
  EXPECT_EQ(result.error().text.rfind("JSON 解析失败：", 0), 0u);
  EXPECT_GT(result.error().text.size(), std::string("JSON 解析失败：").size());
}

TEST(ExportText, GamesMustBeAnArray) {
  for (const char* text : {R"({"source":"epic-library-service","games":{}})", R"({"source":"epic-library-service"})"}) {
    auto result = read_export_text(text, "x");
    ASSERT_FALSE(result.has_value()) << text;
    EXPECT_EQ(result.error().kind, ExportErrorKind::NoGamesArray) << text;
    EXPECT_EQ(result.error().text, "这个 JSON 里没有 games 数组 —— 可能不是库导出文件");
  }
  auto array_file = read_export_text("[]", "epic-library.json");
  ASSERT_FALSE(array_file.has_value());
  EXPECT_EQ(array_file.error().kind, ExportErrorKind::NoGamesArray);
}

TEST(ImportExportFiles, ReadsSeveralFilesWithOneLineEach) {
  const std::vector<std::string> paths = {
      (kExports / "ea_by_source.json").string(),
      (kExports / "My-Epic-Library-2026.json").string(),
      (kExports / "ubisoft_by_first_entry.json").string(),
      (kExports / "notes.txt").string(),
      (kExports / "ubisoft-library-empty.json").string(),
      (kExports / "epic_without_games_array.json").string(),
      (kExports / "no_such_file.json").string(),
      (kExports / "ea-library-broken.json").string(),
  };
  ImportOutcome outcome = import_export_files(paths);
  ASSERT_EQ(outcome.file_lines.size(), 8u);
  EXPECT_EQ(outcome.file_lines[0], "ea_by_source.json：2 条");
  EXPECT_EQ(outcome.file_lines[1], "My-Epic-Library-2026.json：2 条");
  EXPECT_EQ(outcome.file_lines[2], "ubisoft_by_first_entry.json：1 条");
  EXPECT_EQ(outcome.file_lines[3],
            "notes.txt：识别不出这个导出文件的来源（既没有 source 字段，文件名也不匹配已知前缀）");
  EXPECT_EQ(outcome.file_lines[4], "ubisoft-library-empty.json：0 条");
  EXPECT_EQ(outcome.file_lines[5], "epic_without_games_array.json：这个 JSON 里没有 games 数组 —— 可能不是库导出文件");
  EXPECT_EQ(outcome.file_lines[6], "no_such_file.json：读不到");
  EXPECT_EQ(outcome.file_lines[7].rfind("ea-library-broken.json：JSON 解析失败：", 0), 0u);
  EXPECT_EQ(outcome.skipped, 4u);

  // What the user reads of each file: what it gave, or why not and what to do.
  ASSERT_EQ(outcome.file_notes.size(), 8u);
  const std::vector<NoteKind> kinds = {NoteKind::Info,    NoteKind::Info,    NoteKind::Info,    NoteKind::Warning,
                                       NoteKind::Info,    NoteKind::Warning, NoteKind::Warning, NoteKind::Warning};
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(outcome.file_notes[i].kind, kinds[i]) << i;
  EXPECT_EQ(outcome.file_notes[1].text.rfind("导入 My-Epic-Library-2026.json：读到 2 个游戏", 0), 0u);
  EXPECT_EQ(outcome.file_notes[3].text, "导入 notes.txt：这不是认得的平台库导出文件（认得 Epic、Ubisoft、EA 的导出）。"
                                        "请选择导出工具生成的 JSON 文件。");
  EXPECT_EQ(outcome.file_notes[5].text, "导入 epic_without_games_array.json：文件里没有游戏列表，不像是平台库导出文件。"
                                        "请选择导出工具生成的 JSON 文件。");
  EXPECT_EQ(outcome.file_notes[6].text, "导入 no_such_file.json：读不到这个文件，它可能已被移动、删除，或没有读取权限。"
                                        "请重新选择导出文件。");
  EXPECT_EQ(outcome.file_notes[7].text, "导入 ea-library-broken.json：文件内容不是完整的 JSON，可能导出没有完成或文件已损坏。"
                                        "请重新导出后再导入。");
  // A file that gave games belongs to their store; one that gave none to no platform.
  EXPECT_EQ(outcome.file_notes[1].source, "epic");
  EXPECT_EQ(outcome.file_notes[3].source, "");

  ASSERT_EQ(outcome.games.size(), 5u);
  EXPECT_EQ(outcome.games[0], (ImportedGame{"ea", "1234", "Dead Space", 1693980u, 90u, std::nullopt, true}));
  EXPECT_EQ(outcome.games[1], (ImportedGame{"ea", "sims-4", "The Sims 4", std::nullopt, std::nullopt, std::nullopt, true}));
  EXPECT_EQ(outcome.games[2], (ImportedGame{"epic", "ns:abc", "Control", 870780u, std::nullopt, std::nullopt, true}));
  EXPECT_EQ(outcome.games[3], (ImportedGame{"epic", "Only Name", "Only Name", std::nullopt, std::nullopt, std::nullopt, true}));
  EXPECT_EQ(outcome.games[4].source, "ubisoft");
  EXPECT_EQ(outcome.games[4].source_id, "e0cc5c12");
}

// Joining an empty name leaves a path that ends in a separator, so its file name is empty and the
// line starts directly with "：". The path names a directory, which cannot be read as a file.
TEST(ImportExportFiles, PathWithoutFileNameUsesEmptyName) {
  ImportOutcome outcome = import_export_files({(kExports / "").string()});
  ASSERT_EQ(outcome.file_lines.size(), 1u);
  EXPECT_EQ(outcome.file_lines[0], "：读不到");
}

}  // namespace
}  // namespace zf::platforms
