/*
 * Checks title matching from the bottom up: normalised text first, then the candidates made from a
 * title, then the edition-marker test that decides whether a leading part may be a candidate, and
 * finally lookups in a built index. The lookup tests share a fixture whose small library holds the
 * awkward entries: a zero appid, a repeated appid, two titles with the same normal form, and games
 * without a usable name. Expected candidates are compared in order, because match_steam takes the
 * first one found.
 */
#include "core/store/match.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zf::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct NormalizeCase {
  const char* text;
  const char* normalized;
};

class NormalizeTitle : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeTitle, Normalizes) { EXPECT_EQ(normalize_title(GetParam().text), GetParam().normalized); }

// Separates signs that vanish from characters that split: "Star™Forge" becomes one word, while the
// apostrophe in "Captain's" leaves a lone "s". Articles go only as whole words, so "Theater" keeps
// its first three letters. "½" is numeric and therefore survives.
INSTANTIATE_TEST_SUITE_P(
    Latin, NormalizeTitle,
    ::testing::Values(NormalizeCase{"The Last Harbor® 2: Tides", "last harbor 2 tides"},
                      NormalizeCase{"A Quiet Field", "quiet field"}, NormalizeCase{"Star™Forge", "starforge"},
                      NormalizeCase{"Copy©Cat", "copycat"}, NormalizeCase{"!!!", ""},
                      NormalizeCase{"Captain's Log", "captain s log"}, NormalizeCase{"", ""},
                      NormalizeCase{"the", ""}, NormalizeCase{"An Theater of a Thousand", "theater of thousand"},
                      NormalizeCase{"  Star   Voyage  ", "star voyage"}, NormalizeCase{"Star\tVoyage", "star voyage"},
                      NormalizeCase{"...Star -- Voyage!!", "star voyage"}, NormalizeCase{"HALF-LIFE 2", "half life 2"},
                      NormalizeCase{"Café Noir", "café noir"}, NormalizeCase{"½ Life", "½ life"}));

// The Greek case needs context: the last Σ of a word becomes ς and the others σ, which a mapping
// of one character at a time would miss. The name generator numbers the cases, since the texts
// themselves are not valid test names.
INSTANTIATE_TEST_SUITE_P(
    NonLatin, NormalizeTitle,
    ::testing::Values(
        // Full-width letters are letters: they are lower-cased, not folded to
        // ASCII; the ideographic space separates words.
        NormalizeCase{"ＳＴＡＲ　ＶＯＹＡＧＥ", "ｓｔａｒ ｖｏｙａｇｅ"},
        NormalizeCase{"ВЕДЬМАК 3: Дикая Охота", "ведьмак 3 дикая охота"},
        // The prolonged sound mark is a letter; the katakana middle dot is not.
        NormalizeCase{"ファイナルファンタジー・XIV", "ファイナルファンタジー xiv"},
        NormalizeCase{"どうぶつの森", "どうぶつの森"},
        NormalizeCase{"星海远征：群星之歌", "星海远征 群星之歌"},
        // The full mapping turns İ into i and a combining dot above, which is
        // neither alphabetic nor numeric and so separates.
        NormalizeCase{"İSTANBUL", "i stanbul"}, NormalizeCase{"ıSPARTA", "ısparta"},
        NormalizeCase{"ΟΔΥΣΣΕΑΣ", "οδυσσεας"}, NormalizeCase{"Ⅻ Kingdoms", "ⅻ kingdoms"}),
    [](const ::testing::TestParamInfo<NormalizeCase>& info) { return "Case" + std::to_string(info.index); });

TEST(TitleCandidates, BlankTitleHasNone) {
  EXPECT_THAT(title_candidates(""), IsEmpty());
  // The last character is the ideographic space, which must count as blank too.
  EXPECT_THAT(title_candidates(" \t　"), IsEmpty());
  EXPECT_THAT(title_candidates("!!!"), IsEmpty());
}

TEST(TitleCandidates, MixedChineseAndLatin) {
  // A space is not a break, so the ideograph run is kept although the text after it is no edition
  // marker.
  EXPECT_THAT(title_candidates("星海远征 Star Voyage"), ElementsAre("星海远征 star voyage", "星海远征", "star voyage"));
}

TEST(TitleCandidates, HyphenEndsLatinRunButBracketsDoNot) {
  // "Iron" stands before a break whose rest is no edition marker.
  EXPECT_THAT(title_candidates("Iron-Gate (2004)"), ElementsAre("iron gate 2004", "gate 2004"));
  // Blanked brackets become spaces, so the Latin run covers the whole title, normalises to the
  // same text and is dropped as a duplicate.
  EXPECT_THAT(title_candidates("Iron Gate (2004)"), ElementsAre("iron gate 2004"));
}

TEST(TitleCandidates, PartBeforeABreakOnlyWithAnEditionMarkerAfterIt) {
  struct Row {
    const char* title;
    std::vector<std::string> candidates;
  };
  // In "Celeste!" nothing follows the break, which counts as a marker, but the run equals the
  // whole title and appears once. In "Director's Cut" the apostrophe is a break as well:
  // "Director" is left out because "s cut" is no marker, while "s cut" itself reaches the end and
  // stays.
  const Row rows[] = {
      {"DOOM: The Dark Ages", {"doom dark ages", "dark ages"}},
      {"Portal 2: Game of the Year Edition", {"portal 2 game of year edition", "portal 2", "game of year edition"}},
      {"Control - Ultimate Edition", {"control ultimate edition", "control", "ultimate edition"}},
      {"Disco Elysium: The Final Cut", {"disco elysium final cut", "final cut"}},
      {"Half-Life", {"half life", "life"}},
      {"Celeste!", {"celeste"}},
      {"星海远征：年度版", {"星海远征 年度版", "星海远征", "年度版"}},
      {"毁灭战士：黑暗时代", {"毁灭战士 黑暗时代", "黑暗时代"}},
      {"Mass Effect: Legendary Edition", {"mass effect legendary edition", "legendary edition"}},
      {"Tomb Raider: Definitive Edition", {"tomb raider definitive edition", "tomb raider", "definitive edition"}},
      {"Blade Runner: Director's Cut", {"blade runner director s cut", "blade runner", "s cut"}},
  };
  // The comparison includes the order; the streamed title tells which row failed.
  for (const Row& row : rows) EXPECT_EQ(title_candidates(row.title), row.candidates) << row.title;
}

TEST(EditionMarkers, WholeWordsAndPhrasesOnly) {
  // Inputs are already normalised, hence "game of year edition" without its article and "director
  // s cut" without its apostrophe.
  for (const char* text : {"", "edition", "deluxe edition", "game of year edition", "goty", "director s cut",
                           "complete edition", "年度版", "豪华版", "完全版", "终极版", "remastered hd"}) {
    EXPECT_TRUE(is_edition_marker_text(text)) << text;
  }
  // Near misses: a plural, pieces of a phrase ("game", "of year"), a marker followed by another
  // word ("gold rush"), and "年度" without its final character.
  for (const char* text : {"dark ages", "editions", "game", "of year", "gold rush", "final cut", "年度", "黑暗时代"}) {
    EXPECT_FALSE(is_edition_marker_text(text)) << text;
  }
}

TEST(TitleCandidates, FullWidthBracketsAndSeveralIdeographRuns) {
  // All ideograph runs come before any Latin run, so "深渊" precedes "hollow deep 2019" although it
  // stands last in the title. The Latin run passes through the blanked bracket before 2019.
  EXPECT_THAT(title_candidates("【限定版】Hollow Deep（2019）深渊"),
              ElementsAre("限定版 hollow deep 2019 深渊", "限定版", "深渊", "hollow deep 2019"));
}

TEST(TitleCandidates, BracketsChangeTheWholeTitle) {
  EXPECT_THAT(title_candidates("[Deluxe]"), ElementsAre("deluxe"));
  // The bracket has to separate the words; joining them would give "ysviii".
  EXPECT_THAT(title_candidates("Ys《VIII》"), ElementsAre("ys viii"));
}

// An absent name and an empty one are different inputs, so both names stay optional.
steam::SteamGame game(std::uint32_t appid, std::optional<std::string> name, std::optional<std::string> name_zh = {}) {
  steam::SteamGame result;
  result.appid = appid;
  result.name = std::move(name);
  result.name_zh = std::move(name_zh);
  return result;
}

class SteamMatching : public ::testing::Test {
 protected:
  // Must be declared before index_, whose initialiser reads it. "!!!" normalises to nothing, so
  // appid 500 can be found by appid but not by title; appid 400 is reachable by title through its
  // Chinese name alone.
  std::vector<steam::SteamGame> library_ = {
      game(0, "Ghost Entry"),
      game(100, "Star Voyage", "星海远征"),
      game(200, "The Last Harbor® 2: Tides"),
      game(300, "Last Harbor 2 Tides"),  // normalises like 200: the first wins
      game(100, "Duplicate Appid"),       // appid 100 keeps its first name
      game(400, std::nullopt, "无名之地"),
      game(500, "!!!"),
  };
  SteamIndex index_ = build_steam_index(library_);
};

TEST_F(SteamMatching, IndexKeepsTheFirstGameAtEveryKey) {
  EXPECT_EQ(index_.by_appid.at(100), "Star Voyage");
  // A game without a name still gets an entry, otherwise it would look as if it were not owned.
  EXPECT_EQ(index_.by_appid.at(400), "");
  EXPECT_EQ(index_.by_appid.count(0), 0u);
  EXPECT_EQ(index_.by_name.at("last harbor 2 tides"), std::make_pair(200u, std::string("The Last Harbor® 2: Tides")));
  // The two maps decide separately: the repeated appid loses in by_appid, yet its new title still
  // becomes a key in by_name.
  EXPECT_EQ(index_.by_name.at("duplicate appid").first, 100u);
  EXPECT_EQ(index_.by_name.count("ghost entry"), 0u);
  EXPECT_EQ(index_.by_name.count(""), 0u);
}

TEST_F(SteamMatching, EitherLibraryTitleMatchesAndNamesTheMatchedText) {
  EXPECT_EQ(match_steam(index_, "STAR VOYAGE", std::nullopt), (SteamMatch{"Star Voyage", 100, true}));
  // The whole title "星海远征 典藏版" misses; the ideograph run "星海远征" then hits.
  EXPECT_EQ(match_steam(index_, "星海远征（典藏版）", std::nullopt), (SteamMatch{"星海远征", 100, true}));
  // Both halves are indexed, but the ideograph run is tried first and so supplies the match name.
  EXPECT_EQ(match_steam(index_, "星海远征 Star Voyage", std::nullopt), (SteamMatch{"星海远征", 100, true}));
}

TEST_F(SteamMatching, AppidInLibraryWinsOverTitle) {
  EXPECT_EQ(match_steam(index_, "Star Voyage", 200), (SteamMatch{"The Last Harbor® 2: Tides", 200, true}));
  // The match name is present but empty, which differs from absent, and the Chinese name does not
  // stand in for it.
  EXPECT_EQ(match_steam(index_, "anything", 400), (SteamMatch{"", 400, true}));
}

TEST_F(SteamMatching, AppidNotInLibraryIsNotOwnedEvenWhenTheTitleMatches) {
  // The title is not used as a fallback once an appid is given.
  EXPECT_EQ(match_steam(index_, "Star Voyage", 999), (SteamMatch{std::nullopt, 999, false}));
}

TEST_F(SteamMatching, ASequelIsNotOwnedThroughTheFirstGame) {
  // The vector is a temporary; the index stays usable because its maps hold their own strings.
  const auto index = build_steam_index(std::vector<steam::SteamGame>{game(379720, "DOOM"), game(620, "Portal 2")});
  // "doom" is a key here, but the candidates are "doom dark ages" and "dark ages", so nothing is
  // found.
  EXPECT_EQ(match_steam(index, "DOOM: The Dark Ages", std::nullopt), SteamMatch{});
  EXPECT_EQ(match_steam(index, "Portal 2: Game of the Year Edition", std::nullopt), (SteamMatch{"Portal 2", 620, true}));
}

TEST_F(SteamMatching, NothingMatchesLeavesAllAbsent) {
  EXPECT_EQ(match_steam(index_, "Unknown Game", std::nullopt), SteamMatch{});
  // An empty title yields no candidates, so ownership stays unknown rather than false.
  EXPECT_EQ(match_steam(index_, "", std::nullopt), SteamMatch{});
}

}  // namespace
}  // namespace zf::store

namespace zf::store {
namespace {

// Matching skips the bracket-free candidate because blanking a bracket never
// changes the normalised text; this holds only while every bracket is a word
// boundary for normalize_title.
TEST(TitleCandidates, BracketsAreWordBoundaries) {
  for (const char* bracket : {"(", ")", "[", "]", "（", "）", "《", "》", "「", "」", "『", "』", "【", "】"}) {
    // No spaces surround the bracket, so the expected space can come from it alone; a bracket
    // dropped like ® would give "irongate".
    EXPECT_EQ(normalize_title(std::string("Iron") + bracket + "Gate"), "iron gate") << bracket;
  }
}

}  // namespace
}  // namespace zf::store
