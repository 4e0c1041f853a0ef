/*
 * Checks the loose conversions, the parsing rules and the choice of account. Most parsing tests
 * build entries with entry(), which encodes the collection as text inside its record, and pass
 * them through parse_entries so that they take the same path as a real file. Tests that expect a
 * single survivor unwrap it with only(). The parameterised suites hold tables of inputs and
 * results, while ReadCollectionsTest builds account folders with controlled write times in a
 * temporary directory.
 */
#include "core/steam/collections.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "core/testing/temp_dir.hpp"
#include "core/testing/write_time.hpp"
#include "core/util/file.hpp"

namespace zf::steam {
namespace {

using ::testing::ElementsAre;

// One cloud-storage entry whose "value" holds `collection` as JSON text.
Json entry(std::string key, const Json& collection, Json record_extra = Json::object()) {
  // "key" and "value" are set after the extras are taken over, so `record_extra` can add fields
  // such as "timestamp" or "is_deleted" but cannot replace these two.
  Json record = std::move(record_extra);
  record["key"] = key;
  // dump() makes the inner collection a string, as the parser requires; a nested object here would
  // be skipped.
  record["value"] = collection.dump();
  return Json::array({key, record});
}

// Entries keep their given order, which matters to tests of collections with equal timestamps.
std::vector<SteamCollection> parse_entries(const std::vector<Json>& entries) {
  Json file = Json::array();
  for (const auto& item : entries) file.push_back(item);
  return parse_collections(file.dump());
}

// EXPECT_EQ records a wrong count without stopping the test, so an empty list needs a default
// collection to return instead of an out-of-range access.
SteamCollection only(const std::vector<SteamCollection>& collections) {
  EXPECT_EQ(collections.size(), 1u);
  return collections.empty() ? SteamCollection{} : collections[0];
}

// `json` is parsed before conversion, so a text value needs its own escaped quotes.
struct LooseTextCase {
  const char* json;
  std::string text;
};

class LooseText : public ::testing::TestWithParam<LooseTextCase> {};

TEST_P(LooseText, Converts) { EXPECT_EQ(loose_text(Json::parse(GetParam().json)), GetParam().text); }

// 440 and 440.0 parse to different JSON number types and reach the same text by different
// branches. The nested [2,3] shows that inner arrays are joined with the same comma, which
// flattens them.
INSTANTIATE_TEST_SUITE_P(Cases, LooseText,
                         ::testing::Values(LooseTextCase{"\"abc\"", "abc"}, LooseTextCase{"440", "440"},
                                           LooseTextCase{"-5", "-5"}, LooseTextCase{"440.0", "440"},
                                           LooseTextCase{"1.5", "1.5"}, LooseTextCase{"true", "true"},
                                           LooseTextCase{"false", "false"}, LooseTextCase{"null", "null"},
                                           LooseTextCase{"[1,null,\"a\",[2,3]]", "1,,a,2,3"},
                                           LooseTextCase{"[]", ""}, LooseTextCase{"{\"a\":1}", "[object Object]"}));

// An empty `number` means that no conversion exists, which differs from a conversion to 0.
struct LooseNumberCase {
  const char* json;
  std::optional<double> number;
};

class LooseNumber : public ::testing::TestWithParam<LooseNumberCase> {};

// Comparing whole optionals keeps "abc" (none) apart from "" (0).
TEST_P(LooseNumber, Converts) { EXPECT_EQ(loose_number(Json::parse(GetParam().json)), GetParam().number); }

// The rejected texts cover both ways to fail: "abc" is stopped by its first character, while
// "12abc" and "0x10" begin as numbers and fail on what is left over.
INSTANTIATE_TEST_SUITE_P(
    Cases, LooseNumber,
    ::testing::Values(LooseNumberCase{"12", 12.0}, LooseNumberCase{"1.5", 1.5}, LooseNumberCase{"\" 440 \"", 440.0},
                      LooseNumberCase{"\"\"", 0.0}, LooseNumberCase{"\"  \"", 0.0}, LooseNumberCase{"\"1e3\"", 1000.0},
                      LooseNumberCase{"\"-2.5\"", -2.5}, LooseNumberCase{"\"+7\"", 7.0}, LooseNumberCase{"\".5\"", 0.5},
                      LooseNumberCase{"\"abc\"", std::nullopt}, LooseNumberCase{"\"12abc\"", std::nullopt},
                      LooseNumberCase{"\"0x10\"", std::nullopt}, LooseNumberCase{"null", 0.0},
                      LooseNumberCase{"true", 1.0}, LooseNumberCase{"false", 0.0}, LooseNumberCase{"[]", 0.0},
                      LooseNumberCase{"[\"9\"]", 9.0}, LooseNumberCase{"[[3]]", 3.0},
                      LooseNumberCase{"[1,2]", std::nullopt}, LooseNumberCase{"{}", std::nullopt}));

// The values are built as JSON strings so that they reach the decimal reader. "Infinity" is
// matched by its exact spelling, while "1e999" gets there through the range error.
TEST(LooseNumberText, InfinityAndOverflow) {
  EXPECT_EQ(loose_number(Json("Infinity")), INFINITY);
  EXPECT_EQ(loose_number(Json("-Infinity")), -INFINITY);
  EXPECT_EQ(loose_number(Json("1e999")), INFINITY);
}

// Of the added entries, "440" is removed, the second 730 is a duplicate, 0 and -5 are not
// positive, 1.5 is not whole and "abc" is no number. That leaves 730 and true, which counts as 1.
// The "uc-" id makes the collection not native.
TEST(ParseCollections, AddedAndRemovedFollowLooseRules) {
  const auto collection = only(parse_entries({entry(
      "user-collections.uc-1a2b",
      Json::parse(R"({"id":"uc-1a2b","name":"Mine","added":[730,"440",730,0,-5,1.5,"abc",true],"removed":["440"]})"))}));
  EXPECT_THAT(collection.appids, ElementsAre(730, 1));
  EXPECT_EQ(collection.removed, 1u);
  EXPECT_FALSE(collection.native);
  EXPECT_EQ(collection.name, "Mine");
}

// The removed 440 and both added forms turn into the text "440", so one removal drops two entries
// and only 10 is left.
TEST(ParseCollections, RemovedNumberRemovesTextAndNumber) {
  const auto collection = only(parse_entries(
      {entry("user-collections.x", Json::parse(R"({"id":"x","added":["440",440,10],"removed":[440]})"))}));
  EXPECT_THAT(collection.appids, ElementsAre(10));
}

// 18446744073709551615 rounds up to 2^64 when read as a double, so it saturates just like 1e30.
// Both become UINT64_MAX and the second is dropped as a duplicate.
TEST(ParseCollections, HugeAppidSaturates) {
  const auto collection =
      only(parse_entries({entry("user-collections.x", Json::parse(R"({"added":[1e30, 18446744073709551615]})"))}));
  EXPECT_THAT(collection.appids, ElementsAre(UINT64_MAX));
}

// The first entry is dropped for its boolean true; the second carries the text "true", which does
// not mark it as deleted.
TEST(ParseCollections, DeletedOnlyWhenBooleanTrue) {
  const Json value = Json::parse(R"({"id":"a","added":[1]})");
  const auto collections = parse_entries({entry("user-collections.a", value, {{"is_deleted", true}}),
                                          entry("user-collections.b", value, {{"is_deleted", "true"}})});
  ASSERT_EQ(collections.size(), 1u);
}

TEST(ParseCollections, FilterOnlyCollectionIsKeptAsDynamic) {
  // Real dynamic collections carry an empty "added" list: the client
  // computes their members from the filter.
  const auto collections = parse_entries(
      {entry("user-collections.f", Json::parse(R"({"id":"f","added":[],"filterSpec":{"nFormatVersion":2}})")),
       entry("user-collections.g",
             Json::parse(R"({"id":"g","added":[5],"filterSpec":{"z":1,"a":[true],"m":null}})")),
       entry("user-collections.h", Json::parse(R"({"id":"h","added":[],"filterSpec":null})"))});
  // "h" has neither members nor a filter and is dropped. The other two have no timestamp, so they
  // keep file order.
  ASSERT_EQ(collections.size(), 2u);
  EXPECT_EQ(collections[0].id, "f");
  EXPECT_TRUE(collections[0].dynamic);
  EXPECT_TRUE(collections[0].appids.empty());
  EXPECT_EQ(to_json_text(collections[0].filter_spec), R"({"nFormatVersion":2})");
  EXPECT_EQ(collections[1].id, "g");
  EXPECT_TRUE(collections[1].dynamic);
  // The filter is passed through untouched: its members stay in file order, "z" before "a", and
  // the inner null is kept.
  EXPECT_EQ(to_json_text(collections[1].filter_spec), R"({"z":1,"a":[true],"m":null})");
}

// An explicit null filter counts as absent; the collection survives through its one member.
TEST(ParseCollections, NullFilterIsNotDynamic) {
  const auto collection =
      only(parse_entries({entry("user-collections.g", Json::parse(R"({"added":[5],"filterSpec":null})"))}));
  EXPECT_FALSE(collection.dynamic);
  EXPECT_TRUE(collection.filter_spec.is_null());
}

// `id`, `name` and `native` are the expected results, while `key` and `collection` are the input.
// `label` becomes the test's name, so it must be unique and use only letters, digits and
// underscores.
struct IdCase {
  const char* label;
  std::string key;
  const char* collection;
  std::string id;
  std::string name;
  bool native;
};

class CollectionId : public ::testing::TestWithParam<IdCase> {};

// All three results are checked together because the name falls back to the id, and `native` is
// read from the id's prefix.
TEST_P(CollectionId, Derives) {
  const auto collection = only(parse_entries({entry(GetParam().key, Json::parse(GetParam().collection))}));
  EXPECT_EQ(collection.id, GetParam().id);
  EXPECT_EQ(collection.name, GetParam().name);
  EXPECT_EQ(collection.native, GetParam().native);
}

// A missing or null id is taken from the key after the prefix, but an empty one stays empty. The
// bare "uc-" shows that the prefix alone makes a collection not native.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollectionId,
    ::testing::Values(IdCase{"user_made", "user-collections.k", R"({"id":"uc-1a2b","added":[1]})", "uc-1a2b", "uc-1a2b", false},
                      IdCase{"favorite", "user-collections.k", R"({"id":"favorite","added":[1]})", "favorite", "favorite", true},
                      IdCase{"id_from_key", "user-collections.abc", R"({"added":[1],"name":"N"})", "abc", "N", true},
                      IdCase{"null_id_from_key", "user-collections.abc", R"({"id":null,"added":[1]})", "abc", "abc", true},
                      IdCase{"empty_id_stays", "user-collections.abc", R"({"id":"","added":[1],"name":"N"})", "", "N", true},
                      IdCase{"number_id", "user-collections.abc", R"({"id":42,"added":[1]})", "42", "42", true},
                      IdCase{"empty_name_uses_id", "user-collections.abc", R"({"id":"x","name":"","added":[1]})", "x", "x", true},
                      IdCase{"key_is_prefix_only", "user-collections.", R"({"added":[1]})", "", "", true},
                      IdCase{"uc_dash_only", "user-collections.k", R"({"id":"uc-","added":[1]})", "uc-", "uc-", false},
                      IdCase{"migrated_tag", "user-collections.from-tag-RPG", R"({"id":"from-tag-RPG","name":"RPG","added":[1]})",
                             "from-tag-RPG", "RPG", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ParseCollections, TimestampRules) {
  const Json value = Json::parse(R"({"added":[1]})");
  // Wraps the same one-member collection in a record with the given extras, so only the timestamp
  // varies between the checks.
  const auto stamp_of = [&](Json record_extra) {
    return only(parse_entries({entry("user-collections.a", value, std::move(record_extra))})).updated_at;
  };
  // Fractions are cut off, not rounded, for numbers and numeric text alike: 1700000000.9 gives
  // 1700000000.
  EXPECT_EQ(stamp_of({{"timestamp", 1700000000.9}}), 1700000000u);
  EXPECT_EQ(stamp_of({{"timestamp", "1700000000.9"}}), 1700000000u);
  EXPECT_EQ(stamp_of(Json::object()), 0u);
  // Negative and unreadable stamps give 0, the same as a missing one, and the collection itself is
  // still kept.
  EXPECT_EQ(stamp_of({{"timestamp", -5}}), 0u);
  EXPECT_EQ(stamp_of({{"timestamp", "soon"}}), 0u);
  EXPECT_EQ(stamp_of({{"timestamp", 1e30}}), UINT64_MAX);
}

// "b" has the highest stamp, 9, and moves to the front; "a" and "c" tie at 5 and keep their file
// order.
TEST(ParseCollections, NewestFirstStable) {
  const Json value = Json::parse(R"({"added":[1]})");
  const auto collections = parse_entries({entry("user-collections.a", value, {{"timestamp", 5}}),
                                          entry("user-collections.b", value, {{"timestamp", 9}}),
                                          entry("user-collections.c", value, {{"timestamp", 5}})});
  ASSERT_EQ(collections.size(), 3u);
  EXPECT_EQ(collections[0].id, "b");
  EXPECT_EQ(collections[1].id, "a");
  EXPECT_EQ(collections[2].id, "c");
}

// `file` is the complete file text, so these cases bypass entry() and can break the outer
// structure as well.
struct SkippedCase {
  const char* label;
  std::string file;
};

class CollectionsSkipped : public ::testing::TestWithParam<SkippedCase> {};

TEST_P(CollectionsSkipped, GivesNothing) { EXPECT_TRUE(parse_collections(GetParam().file).empty()); }

// Each case stops at a different check, from the outer array down to the inner value. In the deep
// nesting case levels beyond the depth limit are dropped, and the outer array's element has fewer
// than two items, so it is skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollectionsSkipped,
    ::testing::Values(SkippedCase{"not_json", "{{{"}, SkippedCase{"object_top", R"({"a":1})"},
                      SkippedCase{"empty", ""},
                      SkippedCase{"key_without_dot", R"([["user-collections",{"value":"{\"added\":[1]}"}]])"},
                      SkippedCase{"key_other", R"([["showcases.1",{"value":"{\"added\":[1]}"}]])"},
                      SkippedCase{"value_not_json", R"([["user-collections.a",{"value":"{added"}]])"},
                      SkippedCase{"value_scalar", R"([["user-collections.a",{"value":"true"}]])"},
                      SkippedCase{"value_not_string", R"([["user-collections.a",{"value":{"added":[1]}}]])"},
                      SkippedCase{"record_not_object", R"([["user-collections.a","x"]])"},
                      SkippedCase{"one_element", R"([["user-collections.a"]])"},
                      SkippedCase{"deep_nesting", std::string(100000, '[') + std::string(100000, ']')}),
    [](const auto& info) { return std::string(info.param.label); });

// The number becomes its digits and null becomes empty text; neither starts with the collection
// prefix, although the records themselves are valid.
TEST(ParseCollections, NonStringKeyUsesItsJsonText) {
  EXPECT_TRUE(parse_collections(R"([[12345678901234567,{"value":"{\"added\":[1]}"}]])").empty());
  EXPECT_TRUE(parse_collections(R"([[null,{"value":"{\"added\":[1]}"}]])").empty());
}

TEST(ParseCollections, RealClientFiles) {
  const auto read = [](const char* name) {
    return read_file(std::filesystem::path(ZF_TESTDATA_DIR) / "collections" / name).value();
  };
  const auto hidden = parse_collections(read("hidden_localised_names.json"));
  const auto collection = only(hidden);
  EXPECT_EQ(collection.id, "hidden");
  EXPECT_EQ(collection.name, "Скрыто");
  EXPECT_THAT(collection.appids, ElementsAre(1069740, 1677740));
  EXPECT_EQ(collection.updated_at, 1699452446u);
  // Comparing the exact text pins the member order, the unescaped non-ASCII name and the explicit
  // null for a missing filter.
  EXPECT_EQ(to_json_text(to_json(collection)),
            "{\"id\":\"hidden\",\"name\":\"Скрыто\",\"native\":true,\"dynamic\":false,\"appids\":[1069740,1677740],"
            "\"removed\":0,\"updatedAt\":1699452446,\"filterSpec\":null}");
  // Exactly one collection of this file is expected to survive parsing.
  const auto favorite = only(parse_collections(read("deleted_user_collections.json")));
  EXPECT_EQ(favorite.name, "Favorites");
}

// Each test gets a fresh fixture, and with it its own temporary directory without a "userdata"
// folder.
class ReadCollectionsTest : public ::testing::Test {
 protected:
  // An account whose collections file was written `age_hours` ago; its
  // folder's own time is set the other way round, oldest first.
  void account(const std::string& name, const std::string& text, int age_hours) {
    const auto folder = dir_ / "userdata" / name;
    const auto file = folder / "config" / "cloudstorage" / "cloud-storage-namespace-1.json";
    zf::testing::write_file(file, text);
    // Times are set only after writing, since creating the file updates both its own time and that
    // of the folders around it.
    zf::testing::set_write_time(file, now_ - std::chrono::hours(age_hours));
    // An age of 1 hour puts the folder 99 hours back, and an age of 2 puts it 98 hours back. A
    // reader that went by folder times would therefore choose the wrong account.
    zf::testing::set_write_time(folder, now_ - std::chrono::hours(100 - age_hours));
  }
  // The single member 1 is needed: without members or a filter the collection would be dropped and
  // the account passed over.
  static std::string file_with(const std::string& id) {
    Json value = Json::object();
    value["id"] = id;
    value["added"] = Json::array({1});
    return Json::array({entry("user-collections." + id, value)}).dump();
  }
  zf::testing::TempDir dir_;
  // Taken once per test, so the ages of all accounts are measured from the same instant.
  std::filesystem::file_time_type now_ = std::filesystem::file_time_type::clock::now();
};

// Account "3" has the newest file but yields nothing, so it does not count. Of the other two, "2"
// was written 1 hour ago and beats "1" at 2 hours.
TEST_F(ReadCollectionsTest, NewestCollectionsFileWins) {
  account("1", file_with("one"), 2);
  account("2", file_with("two"), 1);
  account("3", "[]", 0);  // newest, but without collections
  const auto collections = read_collections(dir_.path());
  ASSERT_TRUE(collections.has_value());
  ASSERT_EQ(collections->size(), 1u);
  EXPECT_EQ((*collections)[0].id, "two");
}

// The newer account holds one collection with no listed members. Its filter keeps it in the parsed
// result, so this account wins over the older one with a member.
TEST_F(ReadCollectionsTest, DynamicCollectionAloneCountsForTheAccount) {
  account("1", file_with("one"), 2);
  const Json dynamic = Json::parse(R"({"id":"uc-d","added":[],"filterSpec":{"nFormatVersion":2}})");
  account("2", Json::array({entry("user-collections.uc-d", dynamic)}).dump(), 1);
  const auto collections = read_collections(dir_.path());
  ASSERT_TRUE(collections.has_value());
  ASSERT_EQ(collections->size(), 1u);
  EXPECT_EQ((*collections)[0].id, "uc-d");
  EXPECT_TRUE((*collections)[0].dynamic);
}

// An account folder without a collections file is skipped, and the result is a success with an
// empty list, not an error.
TEST_F(ReadCollectionsTest, NoCollectionsGivesEmptyList) {
  std::filesystem::create_directories(dir_ / "userdata" / "1");
  const auto collections = read_collections(dir_.path());
  ASSERT_TRUE(collections.has_value());
  EXPECT_TRUE(collections->empty());
}

// No "userdata" folder is created here, so opening the listing fails. Only the start of the detail
// is compared, because the rest is the system's own message.
TEST_F(ReadCollectionsTest, UnlistableUserdataFails) {
  const auto collections = read_collections(dir_.path());
  ASSERT_FALSE(collections.has_value());
  EXPECT_EQ(collections.error().code, "read_failed");
  EXPECT_THAT(collections.error().detail, ::testing::StartsWith("读 userdata 失败："));
}

}  // namespace
}  // namespace zf::steam
