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

INSTANTIATE_TEST_SUITE_P(
    NonLatin, NormalizeTitle,
    ::testing::Values(
        // Full-width letters and digits fold to ASCII; the ideographic space
        // separates words; a number beside Chinese text is a word of its own.
        NormalizeCase{"ＳＴＡＲ　ＶＯＹＡＧＥ２", "star voyage2"}, NormalizeCase{"赛博朋克2077", "赛博朋克 2077"},
        NormalizeCase{"哈迪斯ＩＩ", "哈迪斯 ii"}, NormalizeCase{"毁灭战士64", "毁灭战士 64"},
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

TEST(TitleParts, SplitsAtBreaksAndScriptsAndDropsTheEdition) {
  struct Row {
    const char* title;
    TitleParts parts;
  };
  const Row rows[] = {
      {"", {}},
      {"哈迪斯II", {"哈迪斯 ii", "哈迪斯 ii", "哈迪斯", "ii", {"哈迪斯", "ii"}}},
      {"艾尔登法环 ELDEN RING", {"艾尔登法环 elden ring", "艾尔登法环 elden ring", "艾尔登法环", "elden ring",
                                 {"艾尔登法环", "elden ring"}}},
      {"DOOM: The Dark Ages", {"doom dark ages", "doom dark ages", "", "doom dark ages", {"doom", "dark ages"}}},
      {"Portal 2: Game of the Year Edition",
       {"portal 2 game of year edition", "portal 2", "", "portal 2", {"portal 2"}}},
      {"Control Ultimate Edition", {"control ultimate edition", "control", "", "control", {"control"}}},
      {"控制 终极版", {"控制 终极版", "控制", "控制", "", {"控制"}}},
      {"星海远征（典藏版）", {"星海远征 典藏版", "星海远征", "星海远征", "", {"星海远征"}}},
      {"Gold Rush", {"gold rush", "gold rush", "", "gold rush", {"gold rush"}}},
      {"Blade Runner: Director's Cut", {"blade runner director s cut", "blade runner", "", "blade runner", {"blade runner"}}},
      {"【限定版】Hollow Deep（2019）深渊",
       {"限定版 hollow deep 2019 深渊", "限定版 hollow deep 2019 深渊", "限定版 深渊", "hollow deep 2019",
        {"限定版", "hollow deep", "2019", "深渊"}}},
  };
  for (const Row& row : rows) EXPECT_EQ(title_parts(row.title), row.parts) << row.title;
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
  EXPECT_EQ(match_steam(index_, "STAR VOYAGE", std::nullopt), (SteamMatch{"Star Voyage", 100, true, MatchKind::Exact}));
  EXPECT_EQ(match_steam(index_, "星海远征（典藏版）", std::nullopt),
            (SteamMatch{"星海远征", 100, true, MatchKind::Exact}));
  EXPECT_EQ(match_steam(index_, "星海远征 Star Voyage", std::nullopt),
            (SteamMatch{"星海远征", 100, true, MatchKind::Exact}));
}

TEST_F(SteamMatching, AppidInLibraryWinsOverTitle) {
  EXPECT_EQ(match_steam(index_, "Star Voyage", 200),
            (SteamMatch{"The Last Harbor® 2: Tides", 200, true, MatchKind::Exact}));
  EXPECT_EQ(match_steam(index_, "anything", 400), (SteamMatch{"", 400, true, MatchKind::Exact}));
}

TEST_F(SteamMatching, AppidNotInLibraryIsNotOwnedEvenWhenTheTitleMatches) {
  EXPECT_EQ(match_steam(index_, "Star Voyage", 999), (SteamMatch{std::nullopt, 999, false, MatchKind::Exact}));
}

TEST_F(SteamMatching, NothingMatchesLeavesAllAbsent) {
  EXPECT_EQ(match_steam(index_, "Unknown Game", std::nullopt), SteamMatch{});
  // An empty title yields no candidates, so ownership stays unknown rather than false.
  EXPECT_EQ(match_steam(index_, "", std::nullopt), SteamMatch{});
}

// Titles of other stores against a library like the demo machine's: which
// game each names, and whether for certain. A likely match is never owned.
TEST(SteamMatchTable, SequelsInEveryScriptAreNeverTheFirstGame) {
  const std::vector<steam::SteamGame> library = {
      game(1245620, "ELDEN RING", "艾尔登法环"),     game(1145360, "Hades", "哈迪斯"),
      game(1091500, "Cyberpunk 2077", "赛博朋克 2077"), game(379720, "DOOM", "毁灭战士"),
      game(782330, "DOOM Eternal", "毁灭战士：永恒"),  game(870780, "Control Ultimate Edition", "控制 终极版"),
      game(620, "Portal 2"),                          game(292030, "The Witcher 3: Wild Hunt", "巫师 3：狂猎"),
  };
  const SteamIndex index = build_steam_index(library);
  struct Row {
    const char* title;
    const char* second_title;
    std::optional<std::uint32_t> appid;  // none: no match
    std::optional<MatchKind> kind;
  };
  constexpr auto exact = MatchKind::Exact;
  constexpr auto likely = MatchKind::Likely;
  const Row rows[] = {
      // Sequel numbers and Roman numerals left over.
      {"哈迪斯II", "Hades II", 1145360, likely},
      {"毁灭战士3", "DOOM 3", 379720, likely},
      {"毁灭战士64", "DOOM 64", 379720, likely},
      {"Hades II", "", std::nullopt, std::nullopt},
      {"DOOM 3", "", std::nullopt, std::nullopt},
      {"巫师 2", "", std::nullopt, std::nullopt},
      // The same game written otherwise.
      {"哈迪斯", "Hades", 1145360, exact},
      {"HADES", "", 1145360, exact},
      {"赛博朋克2077", "Cyberpunk 2077", 1091500, exact},
      {"赛博朋克　２０７７", "", 1091500, exact},
      {"ＤＯＯＭ", "", 379720, exact},
      {"Cyberpunk 2077", "", 1091500, exact},
      {"巫师3：狂猎", "", 292030, exact},
      // Bilingual titles: both parts name the same game.
      {"艾尔登法环 ELDEN RING", "", 1245620, exact},
      {"ELDEN RING 艾尔登法环", "", 1245620, exact},
      {"哈迪斯 DOOM", "", 1145360, likely},
      // Editions, on either side.
      {"控制", "Control", 870780, exact},
      {"控制", "Control Ultimate Edition - Xbox Series X|S", 870780, exact},
      {"Control - Ultimate Edition", "", 870780, exact},
      {"Portal 2: Game of the Year Edition", "", 620, exact},
      {"毁灭战士：永恒", "DOOM Eternal Standard Edition", 782330, exact},
      {"ELDEN RING Deluxe Edition", "", 1245620, exact},
      {"艾尔登法环 年度版", "", 1245620, exact},
      // Subtitles: another game of the series.
      {"DOOM: The Dark Ages", "", 379720, likely},
      {"毁灭战士：黑暗时代", "DOOM: The Dark Ages", 379720, likely},
      {"DOOM + DOOM II", "", 379720, likely},
      // The English title decides where the Chinese one cannot.
      {"某某游戏", "Hades", 1145360, exact},
      {"", "", std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.title) + " / " + row.second_title);
    const SteamMatch match = match_steam(index, row.title, std::nullopt, row.second_title);
    EXPECT_EQ(match.steam_app_id, row.appid);
    EXPECT_EQ(match.kind, row.kind);
    EXPECT_EQ(match.steam_owned, row.kind == exact ? std::optional<bool>(true) : std::nullopt);
    EXPECT_EQ(match.steam_match_name.has_value(), row.appid.has_value());
  }
}

}  // namespace
}  // namespace zf::store

namespace zf::store {
namespace {

// Every bracket is a word boundary for normalize_title, so a bracketed
// edition ("星海远征（典藏版）") splits off like one after a colon.
TEST(TitleCandidates, BracketsAreWordBoundaries) {
  for (const char* bracket : {"(", ")", "[", "]", "（", "）", "《", "》", "「", "」", "『", "』", "【", "】"}) {
    // No spaces surround the bracket, so the expected space can come from it alone; a bracket
    // dropped like ® would give "irongate".
    EXPECT_EQ(normalize_title(std::string("Iron") + bracket + "Gate"), "iron gate") << bracket;
  }
}

}  // namespace
}  // namespace zf::store
