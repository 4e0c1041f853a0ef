/*
 * Checks parse_binary_kv on streams built by write_binary_kv or spelled out as raw bytes. Good
 * streams must come back as the expected BinKvNode tree, damage below the root must keep what was
 * read before it, and only an unreadable root is an error. Two suites take their cases from
 * tables, and the depth tests walk down the tree to find where the reading stopped.
 */
#include "core/steam/binary_kv.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/testing/binary_kv_writer.hpp"

namespace zf::steam {
namespace {

using namespace zf::testing;
using namespace std::string_literals;

BinKvNode text_node(std::string key, std::string text) { return BinKvNode{std::move(key), std::move(text)}; }
BinKvNode int_node(std::string key, std::int64_t value) { return BinKvNode{std::move(key), value}; }

TEST(BinaryKv, ReadsEveryKindOfValue) {
  // Unsigned 64-bit values are kept as signed, so all ones comes back as -1. The float and the
  // colour leave only a BinKvOther under their key, and the two NULs ending the wide text are
  // removed.
  const std::string bytes = write_binary_kv({kv_section(
      "root", {kv_string("s", "text"), kv_int32("i", -5), kv_float("f", 1.5f), kv_color("c", 7),
               kv_uint64("u", 0xFFFFFFFFFFFFFFFFull), kv_wide_string("w", u"名字\0\0"s),
               kv_section("sub", {kv_string("k", "v")})})});
  const auto parsed = parse_binary_kv(bytes);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_THAT(*parsed, ::testing::ElementsAre(text_node("s", "text"), int_node("i", -5),
                                              BinKvNode{"f", BinKvOther{}}, BinKvNode{"c", BinKvOther{}},
                                              int_node("u", -1), text_node("w", "名字"),
                                              BinKvNode{"sub", BinKvSection{text_node("k", "v")}}));
}

TEST(BinaryKv, DecodesTextsLossily) {
  // The lone byte ff, the cut-off sequence starting with c3 and the unpaired surrogate D800 each
  // become U+FFFD, which is EF BF BD in UTF-8.
  const auto parsed = parse_binary_kv(write_binary_kv(
      {kv_section("r", {kv_string("bad\xff", "x\xc3"), kv_wide_string("w", std::u16string{u'a', 0xD800, u'b'})})}));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ((*parsed)[0].key, "bad\xEF\xBF\xBD");
  EXPECT_EQ(*(*parsed)[0].text(), "x\xEF\xBF\xBD");
  // The literal is split so that b, a hex digit, does not join the escape before it.
  EXPECT_EQ(*(*parsed)[1].text(), "a\xEF\xBF\xBD" "b");
}

TEST(BinaryKv, KeepsOnlyTheFirstTopLevelEntry) {
  const auto parsed =
      parse_binary_kv(write_binary_kv({kv_section("a", {kv_int32("x", 1)}), kv_section("b", {kv_int32("y", 2)})}));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_THAT(*parsed, ::testing::ElementsAre(int_node("x", 1)));
}

struct DamageCase {
  const char* label;
  std::vector<BinKvEntry> inner;  // children of "root" / "sub"
  std::vector<BinKvNode> expected_sub;
};

class BinaryKvDamage : public ::testing::TestWithParam<DamageCase> {};

// Damage inside a section ends it and every enclosing section there; what was
// read before stays.
TEST_P(BinaryKvDamage, EndsSectionsSilently) {
  const std::string bytes =
      write_binary_kv({kv_section("root", {kv_int32("before", 1), kv_section("sub", GetParam().inner),
                                           kv_int32("after", 2)})});
  const auto parsed = parse_binary_kv(bytes);
  ASSERT_TRUE(parsed.has_value());
  ASSERT_GE(parsed->size(), 2u);
  EXPECT_EQ((*parsed)[0], int_node("before", 1));
  EXPECT_EQ((*parsed)[1], (BinKvNode{"sub", GetParam().expected_sub}));
  // A size of 2 means "after" was not read: once an entry fails, the scanner cannot tell where the
  // next one starts.
  EXPECT_EQ(parsed->size(), 2u);
}

// Children read before the damage stay, so the first two cases keep "a", while the others leave
// "sub" present but empty. The wide text claims 7fffffff units, almost 4 GiB, far past the end of
// the stream.
INSTANTIATE_TEST_SUITE_P(
    Cases, BinaryKvDamage,
    ::testing::Values(DamageCase{"pointer_type", {kv_int32("a", 1), kv_pointer("p", 1)}, {int_node("a", 1)}},
                      DamageCase{"type_nine", {kv_int32("a", 1), kv_raw("\x09k\0"s)}, {int_node("a", 1)}},
                      DamageCase{"int64_type_ten", {kv_int64("a", 1)}, {}},
                      DamageCase{"unknown_type", {kv_raw("\xff")}, {}},
                      DamageCase{"wide_count_past_end", {kv_raw("\x05w\0\xff\xff\xff\x7f"s)}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(BinaryKv, TruncatedStreamKeepsWhatWasRead) {
  const std::string bytes =
      write_binary_kv({kv_section("root", {kv_int32("a", 1), kv_section("s", {kv_string("t", "text")})})});
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    const auto parsed = parse_binary_kv(bytes.substr(0, cut));
    if (cut < 6) {  // type byte and key of the root
      EXPECT_FALSE(parsed.has_value()) << cut;
      continue;
    }
    ASSERT_TRUE(parsed.has_value()) << cut;
    EXPECT_LE(parsed->size(), 2u);
    // The entry "a" takes seven bytes, for its type, its key with the NUL and its value, so it
    // appears from cut 13 on.
    if (!parsed->empty()) {
      EXPECT_EQ((*parsed)[0], int_node("a", 1)) << cut;
    }
  }
}

TEST(BinaryKv, NestingStopsAtDepthLimit) {
  // 130 sections: the root at depth 0 and 129 below it.
  const std::string bytes = write_binary_kv({kv_nested("n", 130, {kv_int32("deep", 1)})});
  const auto parsed = parse_binary_kv(bytes);
  ASSERT_TRUE(parsed.has_value());
  std::size_t depth = 0;
  const BinKvSection* level = &*parsed;
  // Each level holds just the next section, so the walk ends at the one the limit left empty.
  while (!level->empty()) {
    ASSERT_EQ(level->size(), 1u);
    ASSERT_NE((*level)[0].section(), nullptr);
    level = (*level)[0].section();
    ++depth;
  }
  // Sections at depths 1 to 128 are read; the one at depth 129 is not.
  EXPECT_EQ(depth, kBinKvMaxDepth);
}

TEST(BinaryKv, NestingAtTheLimitIsRead) {
  // The root and 127 sections below it put the integer at depth 128, the deepest at which an entry
  // is read.
  const std::string bytes = write_binary_kv({kv_nested("n", 128, {kv_int32("deep", 1)})});
  const auto parsed = parse_binary_kv(bytes);
  ASSERT_TRUE(parsed.has_value());
  const BinKvSection* level = &*parsed;
  while (!level->empty() && (*level)[0].section()) level = (*level)[0].section();
  EXPECT_THAT(*level, ::testing::ElementsAre(int_node("deep", 1)));
}

struct RootErrorCase {
  const char* label;
  std::string bytes;
};

class BinaryKvRootError : public ::testing::TestWithParam<RootErrorCase> {};

TEST_P(BinaryKvRootError, FailsWithParseFailed) {
  const auto parsed = parse_binary_kv(GetParam().bytes);
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error(), (CommandError{"parse_failed", std::string(kBinKvRootNotSection)}));
}

// A root fails on no input, on a type other than 0, or on a key without its NUL. The s suffix
// keeps the zero byte that starts \x00root, and \x0b is split from a, which would otherwise join
// the escape.
INSTANTIATE_TEST_SUITE_P(Cases, BinaryKvRootError,
                         ::testing::Values(RootErrorCase{"empty", ""}, RootErrorCase{"end_byte", "\x08"},
                                           RootErrorCase{"text_root", write_binary_kv({kv_string("a", "b")})},
                                           RootErrorCase{"root_key_without_nul", "\x00root"s},
                                           RootErrorCase{"unknown_type", "\x0b" "a\0"s}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zf::steam
