#include "core/steam/appinfo.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "core/steam/appinfo_records.hpp"
#include "core/testing/appinfo_writer.hpp"
#include "core/testing/steam_machine.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/file.hpp"

namespace zf::steam {
namespace {

using namespace std::string_literals;

using zf::testing::AppInfoFile;
using zf::testing::app_record;
using zf::testing::BinKvEntry;
using zf::testing::kv_int32;
using zf::testing::kv_int64;
using zf::testing::kv_raw;
using zf::testing::kv_section;
using zf::testing::kv_string;
using zf::testing::kv_uint64;
using zf::testing::simple_app;
using zf::testing::write_app_info;

// Writes the description out and parses it again, so a test states only the structure; tests that
// damage raw bytes call the two steps themselves.
AppInfoMap parse(const AppInfoFile& file) { return parse_app_info(write_app_info(file)); }

// Baseline for the damage tests. The order matters: they damage or insert at index 1 and look at
// 10 before it and 30 after it to tell how far the reading got. Only app 20 has a Chinese name.
AppInfoFile three_apps() {
  AppInfoFile file;
  file.records = {simple_app(10, "Ten", "game"), simple_app(20, "Twenty", "DLC", "二十"),
                  simple_app(30, "Thirty", "Tool")};
  return file;
}

TEST(AppInfo, ReadsNameTypeAndChineseName) {
  const auto map = parse(three_apps());
  ASSERT_EQ(map.size(), 3u);
  // Types keep the file's own spelling, here "game", "DLC" and "Tool"; nothing is folded to one
  // case. A missing Chinese name is nullopt, not an empty text.
  EXPECT_EQ(map.at(10), (AppInfoEntry{"Ten", std::nullopt, "game"}));
  EXPECT_EQ(map.at(20), (AppInfoEntry{"Twenty", "二十", "DLC"}));
  EXPECT_EQ(map.at(30).app_type, "Tool");
}

// One way to break a whole file. The label becomes part of the test's name, so it must be unique
// in its suite and made of letters, digits and underscores.
struct BrokenFileCase {
  const char* label;
  std::function<std::string(std::string)> damage;
};

// The leading :: is needed: inside zf a plain testing would name zf::testing, not GoogleTest.
class AppInfoBrokenFile : public ::testing::TestWithParam<BrokenFileCase> {};

TEST_P(AppInfoBrokenFile, GivesEmptyMap) {
  // Starts from a file that does parse, so the empty result comes from the damage alone.
  const std::string bytes = GetParam().damage(write_app_info(three_apps()));
  EXPECT_TRUE(parse_app_info(bytes).empty());
}

// Overwrites eight bytes from `at` in little-endian order: 258 becomes 02 01 and six zeros. at + 8
// must not exceed the size of `bytes`.
std::string with_u64(std::string bytes, std::size_t at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppInfoBrokenFile,
    ::testing::Values(
        BrokenFileCase{"fifteen_bytes", [](std::string b) { return b.substr(0, 15); }},
        BrokenFileCase{"empty", [](std::string) { return std::string(); }},
        // A 0x29 file under the magic of the layout before it: its table
        // offset reads as a record header that cannot be right.
        BrokenFileCase{"older_magic", [](std::string b) { b[0] = 0x28; return b; }},
        BrokenFileCase{"sectioned_magic", [](std::string b) { b[0] = 0x26; return b; }},
        BrokenFileCase{"text_magic", [](std::string b) { return "VDF\x02" + b.substr(4); }},
        BrokenFileCase{"table_offset_zero", [](std::string b) { return with_u64(b, 8, 0); }},
        BrokenFileCase{"table_offset_at_end", [](std::string b) { return with_u64(b, 8, b.size()); }},
        BrokenFileCase{"table_offset_huge", [](std::string b) { return with_u64(b, 8, UINT64_MAX); }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(AppInfo, StringCountOneMoreThanPresentGivesEmptyMap) {
  AppInfoFile file = three_apps();  // seven keys
  // The table holds seven keys, so a count of 8 promises one that is not there, and the whole file
  // is refused, not just the missing key. The count of 7 below shows that the override itself does
  // no harm.
  file.string_count_override = 8;
  EXPECT_TRUE(parse(file).empty());
  file.string_count_override = 7;
  EXPECT_EQ(parse(file).size(), 3u);
}

TEST(AppInfo, TableWithoutTypeGivesEmptyMap) {
  AppInfoFile file;
  // No record uses the key "type" here, so the key table lacks it, and even a readable name gives
  // nothing.
  file.records = {app_record(10, {kv_section("common", {kv_string("name", "Ten")})})};
  EXPECT_TRUE(parse(file).empty());
  // Listing the key is enough; the record itself still has no type.
  file.strings = {"type"};
  EXPECT_EQ(parse(file).at(10).name, "Ten");
}

TEST(AppInfo, TableWithoutChineseKeysLeavesChineseNameAbsent) {
  AppInfoFile file;
  file.records = {simple_app(10, "Ten", "game")};
  const auto map = parse(file);
  // Unlike "type", the Chinese keys are optional: the map is still built without them.
  EXPECT_EQ(map.at(10).name_zh, std::nullopt);
}

TEST(AppInfo, LastStringWithoutNulStillCounts) {
  AppInfoFile file;
  // As "common" is the last string, the name is found only if that unterminated key still counts.
  file.strings = {"appinfo", "name", "type", "common"};
  file.records = {app_record(10, {kv_section("common", {kv_string("name", "Ten")})})};
  file.terminate_last_string = false;
  EXPECT_EQ(parse(file).at(10).name, "Ten");
}

// The direct children of "common" for one record and the Chinese name they must give.
struct ChineseNameCase {
  const char* label;
  std::vector<BinKvEntry> common;
  std::optional<std::string> expected;
};

class AppInfoChineseName : public ::testing::TestWithParam<ChineseNameCase> {};

TEST_P(AppInfoChineseName, PicksTheRightText) {
  AppInfoFile file;
  // Lists "type" because no case has one, and without it in the table the map would be empty.
  file.strings = {"common", "name", "type", "schinese", "sc_schinese", "name_localized"};
  file.records = {app_record(10, {kv_section("common", GetParam().common)})};
  const auto map = parse(file);
  // The record must be in the map even when it has neither a name nor a usable Chinese name.
  ASSERT_EQ(map.count(10), 1u);
  EXPECT_EQ(map.at(10).name_zh, GetParam().expected);
}

// The cases fix the order of preference: a direct "schinese", then a direct "sc_schinese", then
// "schinese" and last "sc_schinese" inside "name_localized", whichever comes first in the file.
// For repeats the last direct "schinese" wins but the first direct "sc_schinese" does: 甲 then 丙
// gives 丙 for the former and 甲 for the latter. An integer under a matching key, or a
// "name_localized" one level deeper, counts as absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppInfoChineseName,
    ::testing::Values(
        ChineseNameCase{"none", {kv_string("name", "A")}, std::nullopt},
        ChineseNameCase{"sc_then_schinese", {kv_string("sc_schinese", "甲"), kv_string("schinese", "乙")}, "乙"},
        ChineseNameCase{"schinese_then_sc", {kv_string("schinese", "乙"), kv_string("sc_schinese", "甲")}, "乙"},
        ChineseNameCase{"two_sc_first_wins", {kv_string("sc_schinese", "甲"), kv_string("sc_schinese", "丙")}, "甲"},
        ChineseNameCase{"two_schinese_last_wins", {kv_string("schinese", "甲"), kv_string("schinese", "丙")}, "丙"},
        ChineseNameCase{"localized_schinese",
                        {kv_section("name_localized", {kv_string("english", "A"), kv_string("schinese", "甲")})},
                        "甲"},
        ChineseNameCase{"localized_sc_schinese", {kv_section("name_localized", {kv_string("sc_schinese", "丁")})},
                        "丁"},
        ChineseNameCase{"localized_schinese_over_sc",
                        {kv_section("name_localized", {kv_string("sc_schinese", "丁"), kv_string("schinese", "甲")})},
                        "甲"},
        ChineseNameCase{"direct_sc_over_localized",
                        {kv_section("name_localized", {kv_string("schinese", "甲")}), kv_string("sc_schinese", "丁")},
                        "丁"},
        ChineseNameCase{"schinese_of_type_int_skipped", {kv_int32("schinese", 5)}, std::nullopt},
        ChineseNameCase{"deeper_section_not_seen",
                        {kv_section("other", {kv_section("name_localized", {kv_string("schinese", "甲")})})},
                        std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(AppInfo, NestedOrNonStringNameIsNotUsed) {
  AppInfoFile file;
  // Three places a "name" must not be taken from: a subsection, an integer value, and
  // "name_localized", although that section is searched for Chinese names. The types put "type" in
  // the key table, without which the map would be empty.
  file.records = {
      app_record(10, {kv_section("common", {kv_section("sub", {kv_string("name", "Deep")}), kv_string("type", "x")})}),
      app_record(20, {kv_section("common", {kv_int32("name", 7), kv_string("type", "x")})}),
      app_record(30, {kv_section("common", {kv_section("name_localized", {kv_string("name", "L")}),
                                            kv_string("type", "x")})})};
  const auto map = parse(file);
  EXPECT_EQ(map.at(10).name, std::nullopt);
  EXPECT_EQ(map.at(20).name, std::nullopt);
  EXPECT_EQ(map.at(30).name, std::nullopt);
}

TEST(AppInfo, CommonOutsideTheFirstSectionIsNotUsed) {
  AppInfoFile file;
  // App 10 has its "common" one section too deep, so it gives no entry at all, not even one
  // without a name.
  file.records = {app_record(10, {kv_section("other", {kv_section("common", {kv_string("name", "X")})})}),
                  simple_app(20, "Twenty", "game")};
  // A text beside "common" in app 20's outer section must not disturb what is read from inside it.
  file.records[1].data.front().children.push_back(kv_string("type", "unused"));
  const auto map = parse(file);
  EXPECT_EQ(map.count(10), 0u);
  EXPECT_EQ(map.at(20).name, "Twenty");
}

TEST(AppInfo, RecordWithoutCommonIsLeftOut) {
  AppInfoFile file = three_apps();
  // Sits between good records, so finding three apps also shows that leaving this one out does not
  // end the reading.
  file.records.insert(file.records.begin() + 1, app_record(15, {kv_int32("appid", 15)}));
  const auto map = parse(file);
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.count(15), 0u);
}

TEST(AppInfo, LaterRecordOfSameAppWins) {
  AppInfoFile file;
  file.records = {simple_app(10, "Old", "game"), simple_app(10, "New", "Game")};
  // The later record replaces the whole entry, type included: "game" becomes "Game".
  EXPECT_EQ(parse(file).at(10), (AppInfoEntry{"New", std::nullopt, "Game"}));
}

TEST(AppInfo, SizeBelowSixtyStopsReading) {
  AppInfoFile file = three_apps();
  // 59 is one below the smallest size accepted. The next record can only be found through this
  // size, so 20 and 30 are both lost while 10 stays.
  file.records[1].size_override = 59;
  const auto map = parse(file);
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map.count(10), 1u);
}

TEST(AppInfo, RecordOfExactlySixtyIsSkipped) {
  AppInfoFile file = three_apps();
  // With no data the record is written at the smallest accepted size, 60. It has no entry to give,
  // but its size still leads to the next record.
  file.records.insert(file.records.begin() + 1, zf::testing::AppInfoRecord{15, {}, std::nullopt});
  const auto map = parse(file);
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.count(15), 0u);
}

TEST(AppInfo, RecordNotStartingWithSectionIsSkipped) {
  AppInfoFile file = three_apps();
  // A record's data must open with a section; a text whose key is "common" does not stand in for
  // one.
  file.records.insert(file.records.begin() + 1, zf::testing::AppInfoRecord{15, {kv_string("common", "x")}, {}});
  EXPECT_EQ(parse(file).size(), 3u);
}

TEST(AppInfo, RecordSizePastStringTableStopsReading) {
  AppInfoFile file = three_apps();
  // This size reaches beyond the string table, so neither this record nor the one after it is
  // read.
  file.records[1].size_override = 100000;
  const auto map = parse(file);
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map.count(10), 1u);
}

TEST(AppInfo, FileWithoutEndMarkerStopsAtStringTable) {
  AppInfoFile file = three_apps();
  // Without the marker the table offset is the only sign that the records are over; the key table
  // must not be read as a fourth record.
  file.end_marker = false;
  EXPECT_EQ(parse(file).size(), 3u);
}

TEST(AppInfo, UnclosedSectionDropsOnlyThatRecord) {
  AppInfoFile file = three_apps();
  // The section never closes, so its entries run out at the end of the record. The complete name
  // inside is thrown away too. Reading goes on with 30, which is found from the record's size, not
  // from where the entries ended.
  file.records[1].data = {zf::testing::kv_open_section(
      "appinfo", {kv_section("common", {kv_string("name", "Lost"), kv_string("type", "game")})})};
  const auto map = parse(file);
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.count(20), 0u);
  EXPECT_EQ(map.at(30).name, "Thirty");
}

TEST(AppInfo, StringWithoutNulInsideRecordDropsIt) {
  AppInfoFile file = three_apps();
  // Reads as a section with key index 0, then a text with key index 3 whose value abc has no NUL.
  // The length, 10 + 3 = 13, is given because the literal contains NULs, and it leaves out the
  // literal's own closing NUL.
  file.records[1].data = {kv_raw(std::string("\x00\x00\x00\x00\x00\x01\x03\x00\x00\x00" "abc", 13))};
  const auto map = parse(file);
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at(30).name, "Thirty");
}

// Builds one raw entry: the type byte, the four-byte key index 0 and the value bytes as given.
// Index 0 is "appinfo" in the table of AppInfoSkipping, so the entry is not taken for a name.
std::string entry_bytes(char type, std::string value) {
  std::string out(1, type);
  zf::testing::append_u32(out, 0);
  return out + value;
}

// An entry does not store its length, so the reader must know from the type how many bytes to step
// over; `readable` tells whether it can.
struct SkipCase {
  const char* label;
  std::string entry;  // one raw entry placed in "common" before "name"
  bool readable;
};

class AppInfoSkipping : public ::testing::TestWithParam<SkipCase> {};

TEST_P(AppInfoSkipping, SkipsByType) {
  AppInfoFile file;
  file.strings = {"appinfo", "common", "name", "type"};
  // The name stands after the raw entry, so it is found only if exactly the right number of bytes
  // was skipped.
  file.records = {app_record(10, {kv_section("common", {kv_raw(GetParam().entry), kv_string("name", "Ten")})})};
  const auto map = parse(file);
  if (GetParam().readable) {
    ASSERT_EQ(map.count(10), 1u);
    EXPECT_EQ(map.at(10).name, "Ten");
  } else {
    // A type of unknown length loses the whole record, since the place of the next entry cannot be
    // known.
    EXPECT_EQ(map.count(10), 0u);
  }
}

// Types 2, 3, 4 and 6 take four bytes; 7, 9 and 10 take eight. A wide text, type 5, runs to a pair
// of zero bytes. In 01 00 00 07 that pair starts at odd offset 1 and the skip takes one byte more,
// four in all; stopping after three would make 07 the next entry's type. A nested section is
// skipped up to its end byte 08.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppInfoSkipping,
    ::testing::Values(SkipCase{"int32", entry_bytes(2, "abcd"), true}, SkipCase{"float", entry_bytes(3, "abcd"), true},
                      SkipCase{"pointer", entry_bytes(4, "abcd"), true},
                      SkipCase{"color", entry_bytes(6, "abcd"), true},
                      SkipCase{"uint64", entry_bytes(7, "abcdefgh"), true},
                      SkipCase{"type9", entry_bytes(9, "abcdefgh"), true},
                      SkipCase{"int64_eight_bytes", entry_bytes(10, "abcdefgh"), true},
                      SkipCase{"wide_empty", entry_bytes(5, std::string(2, '\0')), true},
                      SkipCase{"wide_text", entry_bytes(5, std::string("a\0b\0\0\0", 6)), true},
                      SkipCase{"wide_odd_pair_takes_one_more", entry_bytes(5, std::string("\x01\x00\x00\x07", 4)), true},
                      SkipCase{"nested_section", entry_bytes(0, entry_bytes(1, "x\0"s) + "\x08"), true},
                      SkipCase{"type11_unskippable", entry_bytes(11, ""), false},
                      SkipCase{"type255_unskippable", entry_bytes(static_cast<char>(255), ""), false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(AppInfo, SixtyFourBitValuesBeforeTheNameKeepItInPlace) {
  // Type 10 is a signed 64-bit integer of eight bytes; taken as empty, its
  // bytes would be read as the entries that follow.
  AppInfoFile file;
  file.strings = {"appinfo", "common", "name", "type", "review_percentage", "store_asset_mtime"};
  // As -1700000000 is negative, its upper four bytes are ff, a type that cannot be skipped if it
  // is read as an entry.
  file.records = {app_record(10, {kv_section("common", {kv_int64("store_asset_mtime", -1700000000),
                                                       kv_uint64("review_percentage", 94),
                                                       kv_string("name", "Ten"), kv_string("type", "Game")})})};
  const auto map = parse(file);
  ASSERT_EQ(map.count(10), 1u);
  EXPECT_EQ(map.at(10).name, "Ten");
  EXPECT_EQ(map.at(10).app_type, "Game");
}

TEST(AppInfo, RecordsTruncatedAtEveryOffsetGiveAPrefix) {
  const AppInfoFile file = three_apps();
  const std::string whole = write_app_info(file);
  const AppInfoMap complete = parse_app_info(whole);
  std::uint64_t table = 0;
  // Reads the table offset back from the header. The cast to unsigned char keeps a byte of 0x80 or
  // more from being sign-extended over the higher bytes.
  for (int i = 0; i < 8; ++i) table |= static_cast<std::uint64_t>(static_cast<unsigned char>(whole[8 + i])) << (8 * i);
  const std::vector<std::uint32_t> order{10, 20, 30};
  // Starts right after the 16-byte header; the last cut, at `table`, is the undamaged file.
  for (std::size_t cut = 16; cut <= table; ++cut) {
    // The records end early; the key table still follows them.
    std::string bytes = whole.substr(0, cut) + whole.substr(table);
    // Moves the table offset to the cut, so the key table stays readable and only the records are
    // short.
    for (int i = 0; i < 8; ++i) bytes[8 + i] = static_cast<char>((cut >> (8 * i)) & 0xFF);
    const AppInfoMap map = parse_app_info(bytes);
    for (std::size_t i = 0; i < order.size(); ++i) {
      // The map's size says how many apps survived, and they must be the first ones in file order:
      // two survivors must be 10 and 20, not 10 and 30.
      if (i >= map.size()) {
        EXPECT_EQ(map.count(order[i]), 0u) << "cut " << cut;
      } else {
        ASSERT_EQ(map.count(order[i]), 1u) << "cut " << cut;
        // A surviving entry must be complete; a shortened text is not accepted.
        EXPECT_EQ(map.at(order[i]), complete.at(order[i])) << "cut " << cut;
      }
    }
  }
}

TEST(AppInfo, WholeFileTruncatedAnywhereNeverGivesGarbage) {
  const std::string whole = write_app_info(three_apps());
  const AppInfoMap complete = parse_app_info(whole);
  // When a cut leaves no usable key table the map is empty and the inner loop checks nothing.
  // Entries can appear once the cut reaches the last key, whose closing NUL is not required.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    // A cut inside the last key string may shorten that key ("schinese"),
    // so only the Chinese name may go missing.
    for (const auto& [appid, entry] : parse_app_info(whole.substr(0, cut))) {
      ASSERT_EQ(complete.count(appid), 1u);
      EXPECT_EQ(entry.name, complete.at(appid).name);
      EXPECT_EQ(entry.app_type, complete.at(appid).app_type);
      if (entry.name_zh) {
        EXPECT_EQ(entry.name_zh, complete.at(appid).name_zh);
      }
    }
  }
}

TEST(AppInfo, ReadsRealClientFile) {
  auto bytes = read_file(std::filesystem::path(ZF_TESTDATA_DIR) / "appinfo" / "v29_ten_apps.vdf");
  ASSERT_TRUE(bytes.has_value());
  const auto map = parse_app_info(*bytes);
  // Ten records without the end marker; app 5 has no "common".
  EXPECT_EQ(map.size(), 9u);
  EXPECT_EQ(map.count(5), 0u);
  const auto texts = [&](std::uint32_t appid) {
    const AppInfoEntry entry = map.at(appid);
    return AppInfoEntry{entry.name, entry.name_zh, entry.app_type};
  };
  EXPECT_EQ(texts(70), (AppInfoEntry{"Half-Life", std::nullopt, "game"}));
  EXPECT_EQ(texts(7), (AppInfoEntry{"Steam Client", std::nullopt, "Config"}));
  // Its facts (the reader of every layout keeps them).
  EXPECT_THAT(map.at(70).developers, ::testing::ElementsAre("Valve"));
  EXPECT_NE(map.at(70).steam_release_date, 0u);
  EXPECT_EQ(map.at(219).name, "Half-Life 2: Demo");
}

// The file is read a window at a time; whatever the window size, and however
// records straddle window ends, the reading equals parsing the whole file.
class AppInfoWindowTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  // Goes through a real file, with the test parameter as the window size. Calls reuse one path, so
  // a test can read several inputs in turn.
  AppInfoMap read_back(const std::string& bytes) {
    const auto path = dir_ / "appinfo.vdf";
    zf::testing::write_file(path, bytes);
    return appinfo_detail::read_app_info_file(path, GetParam());
  }

  zf::testing::TempDir dir_;
};

TEST_P(AppInfoWindowTest, GeneratedFileReadsAsWhole) {
  zf::testing::MachineShape shape;
  shape.apps = 300;
  const std::string bytes = zf::testing::generate_app_info(shape);
  const AppInfoMap whole = parse_app_info(bytes);
  // Without this check two empty maps would compare equal and the test would prove nothing.
  ASSERT_EQ(whole.size(), 300u);
  EXPECT_EQ(read_back(bytes), whole);
}

TEST_P(AppInfoWindowTest, RecordLargerThanWindowIsRead) {
  AppInfoFile file = three_apps();
  // 5000 characters exceed every window tested but the 256 KiB one, so the record has to be read
  // across many windows.
  file.records[1].data.front().children.push_back(kv_string("notes", std::string(5000, 'n')));
  const std::string bytes = write_app_info(file);
  EXPECT_EQ(read_back(bytes), parse_app_info(bytes));
  EXPECT_EQ(read_back(bytes).at(20).name, "Twenty");
}

TEST_P(AppInfoWindowTest, DamagedFilesReadAsWhole) {
  AppInfoFile file = three_apps();
  // Joins two kinds of damage, an unclosed section and a missing end marker, before the file is
  // also cut short below.
  file.records[1].data = {zf::testing::kv_open_section("appinfo", {kv_section("common", {kv_string("name", "Lost")})})};
  file.end_marker = false;
  const std::string bytes = write_app_info(file);
  EXPECT_EQ(read_back(bytes), parse_app_info(bytes));
  // Steps of 7 land at changing positions within four- and eight-byte fields. The first prefix is
  // an empty file.
  for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
    const std::string prefix = bytes.substr(0, cut);
    EXPECT_EQ(read_back(prefix), parse_app_info(prefix)) << "cut " << cut;
  }
}

// Windows are walked on several threads; the map still holds the apps in the
// file's order, and a later record of an app replaces the earlier one.
TEST_P(AppInfoWindowTest, KeepsTheFileOrderAndTheLastRecord) {
  AppInfoFile file = three_apps();
  for (std::uint32_t appid = 1000; appid > 900; --appid) file.records.push_back(simple_app(appid, "Down", "game"));
  file.records.push_back(simple_app(20, "Twenty again", "game"));
  file.records.push_back(simple_app(5, "Five", "Tool"));
  const std::string bytes = write_app_info(file);
  std::vector<std::uint32_t> read_order, whole_order;
  for (const auto& [appid, entry] : read_back(bytes)) read_order.push_back(appid);
  for (const auto& [appid, entry] : parse_app_info(bytes)) whole_order.push_back(appid);
  EXPECT_EQ(read_order, whole_order);
  ASSERT_EQ(read_order.size(), 104u);
  EXPECT_EQ(read_order[1], 20u);
  EXPECT_EQ(read_order.back(), 5u);
  EXPECT_EQ(read_back(bytes).at(20).name, "Twenty again");
  EXPECT_EQ(read_back(bytes).at(20).app_type, "game");
}

// A window of 1 splits every multi-byte field, while 256 KiB holds the three-app files whole.
INSTANTIATE_TEST_SUITE_P(Windows, AppInfoWindowTest, ::testing::Values(1, 8, 67, 1000, 256 * 1024));

// Gives each test its own directory laid out as a Steam root. The cache goes by modification time
// and size, so a test that depends on the time must call set_mtime_seconds after write(), which
// leaves the time of writing.
class AppInfoCacheTest : public ::testing::Test {
 protected:
  void write(const AppInfoFile& file) { zf::testing::write_file(path(), write_app_info(file)); }
  // Sets base_time_ plus the offset, not a shift from the file's current time, so passing 0 after
  // two writes gives both the same time.
  void set_mtime_seconds(std::int64_t offset) {
    std::filesystem::last_write_time(path(), base_time_ + std::chrono::seconds(offset));
  }
  std::filesystem::path path() const { return root_ / "appcache" / "appinfo.vdf"; }

  zf::testing::TempDir root_;
  std::filesystem::file_time_type base_time_ = std::filesystem::file_time_type::clock::now();
};

TEST_F(AppInfoCacheTest, RepeatedCallReusesTheMap) {
  write(three_apps());
  const auto first = load_app_info(root_.path());
  const auto second = load_app_info(root_.path());
  // Compares addresses: the second call must return the very same map, not an equal one read
  // again.
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->size(), 3u);
}

TEST_F(AppInfoCacheTest, NewModificationSecondReadsAgain) {
  AppInfoFile file = three_apps();
  write(file);
  set_mtime_seconds(0);
  const auto first = load_app_info(root_.path());
  file.records[0] = simple_app(10, "Nex", "game");  // same size
  write(file);
  // Puts the old time back, so neither time nor size tells the two files apart.
  set_mtime_seconds(0);
  EXPECT_EQ(load_app_info(root_.path())->at(10).name, "Ten");  // stale: same second and size
  set_mtime_seconds(5);
  EXPECT_EQ(load_app_info(root_.path())->at(10).name, "Nex");
  EXPECT_EQ(first->at(10).name, "Ten");  // holders keep their map
}

TEST_F(AppInfoCacheTest, NewSizeReadsAgain) {
  AppInfoFile file = three_apps();
  write(file);
  set_mtime_seconds(0);
  EXPECT_EQ(load_app_info(root_.path())->size(), 3u);
  file.records.push_back(simple_app(40, "Forty", "game"));
  write(file);
  // The time is the same as before, so the larger size alone must cause the new reading.
  set_mtime_seconds(0);
  EXPECT_EQ(load_app_info(root_.path())->size(), 4u);
}

TEST_F(AppInfoCacheTest, MissingOrDamagedFileGivesEmptyMap) {
  // A file that does not exist still gives a map to dereference, not a null pointer.
  EXPECT_TRUE(load_app_info(root_.path())->empty());
  zf::testing::write_file(path(), "not an appinfo file");
  EXPECT_TRUE(load_app_info(root_.path())->empty());
}

TEST_F(AppInfoCacheTest, ConcurrentCallsAgree) {
  write(three_apps());
  std::vector<std::thread> threads;
  std::vector<std::size_t> sizes(4);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    // Each thread writes only its own element of a vector that keeps its size, so no lock is
    // needed. `i` is captured by value because the loop variable moves on while the thread runs.
    threads.emplace_back([&, i] { sizes[i] = load_app_info(root_.path())->size(); });
  }
  // The joins must come before the check, so that the threads' writes are finished and visible.
  for (auto& thread : threads) thread.join();
  EXPECT_THAT(sizes, ::testing::Each(3u));
}

}  // namespace
}  // namespace zf::steam

namespace zf::steam {
namespace {

TEST(AppInfoMapStore, AssignAllAddsAndReplacesInOrder) {
  AppInfoMap map;
  map.assign(7, "seven", std::nullopt, "game");
  map.assign(3, "three", std::nullopt, "DLC");
  const std::uint16_t genres[] = {1, 23};
  const std::uint16_t features[] = {2};
  const std::string_view developers[] = {"Maker", "Other"};
  AppInfoMap part;
  part.assign(9, "nine", "九", "game", AppFactsView{genres, features, developers, {}, 100, 200, 88, 3, 9});
  part.assign(7, "seven again", std::nullopt, std::nullopt);
  map.assign_all(part);
  std::vector<std::uint32_t> order;
  for (const auto& [appid, entry] : map) order.push_back(appid);
  EXPECT_THAT(order, ::testing::ElementsAre(7, 3, 9));
  EXPECT_EQ(map.at(9), part.at(9));
  EXPECT_THAT(map.at(9).developers, ::testing::ElementsAre("Maker", "Other"));
  EXPECT_THAT(map.at(9).genres, ::testing::ElementsAre(1, 23));
  EXPECT_EQ(map.at(7), (AppInfoEntry{"seven again", std::nullopt, std::nullopt}));
  EXPECT_EQ(map.at(3).name, "three");
  part.clear();
  EXPECT_TRUE(part.empty());
  EXPECT_FALSE(part.find(9));
  part.assign(4, "four", std::nullopt, std::nullopt);
  EXPECT_EQ(part.at(4).name, "four");
}

TEST(AppInfoMapStore, AssignsReplacesAndFindsThroughGrowth) {
  AppInfoMap map;
  EXPECT_FALSE(map.find(1));
  // Enough apps to grow the index several times, with ids that collide in
  // the low bits.
  for (std::uint32_t appid = 1; appid <= 5000; ++appid) {
    // Ids are multiples of 1024, so their low ten bits are all zero. Even-numbered apps get an
    // empty type, checked below against an absent one.
    map.assign(appid * 1024, "n" + std::to_string(appid), std::nullopt, appid % 2 ? "game" : "");
  }
  // Replaces all three fields, so the "game" stored above becomes absent, and the size must stay
  // 5000.
  map.assign(1024, "renamed", "改名", std::nullopt);
  // The lookups below run after shrinking, so it must not lose entries or the way to find them.
  map.shrink_to_fit();
  ASSERT_EQ(map.size(), 5000u);
  EXPECT_EQ(map.at(1024), (AppInfoEntry{"renamed", "改名", std::nullopt}));
  EXPECT_EQ(map.at(2048), (AppInfoEntry{"n2", std::nullopt, ""}));  // empty is not absent
  EXPECT_EQ(map.find(5000 * 1024)->name, "n5000");
  // Neither 1023 nor 7 was assigned; count answers with 0 where at throws.
  EXPECT_EQ(map.count(1023), 0u);
  EXPECT_THROW((void)map.at(7), std::out_of_range);

  AppInfoMap reversed;
  // The unsigned counter ends the loop on reaching 0, before it could wrap around.
  for (std::uint32_t appid = 5000; appid >= 1; --appid) {
    reversed.assign(appid * 1024, "n" + std::to_string(appid), std::nullopt, appid % 2 ? "game" : "");
  }
  // The maps differ only in app 1024. Once it is renamed here too they are equal, although their
  // entries were added in opposite order.
  EXPECT_FALSE(reversed == map);
  reversed.assign(1024, "renamed", "改名", std::nullopt);
  EXPECT_TRUE(reversed == map);
}

}  // namespace
}  // namespace zf::steam
