/*
 * Checks parse_kv, the kv_child lookups and kv_parse_uint with small texts written by hand,
 * generated strings and files read from disk. Successful parses are inspected through the
 * resulting tree, where the root key is gone and its children sit at the top level. Failed ones
 * are judged by message and byte offset together. The later tests stress what small inputs miss:
 * escapes at arbitrary positions, moves of the document, a million levels of nesting and input cut
 * off at every length.
 */
#include "core/steam/vdf.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/util/file.hpp"

namespace zf::steam {
namespace {

// A file that cannot be read is recorded as a failure with its name, but the caller goes on with
// an empty text. parse_kv then reports kKvEndOfInput, so look at the first failure in the output,
// not the last.
std::string testdata(const std::string& name) {
  auto text = read_file(std::string(ZF_TESTDATA_DIR) + "/vdf/" + name);
  EXPECT_TRUE(text.has_value()) << name;
  return text.value_or("");
}

// The first key is looked up in the object itself and each later key in the value found before it.
// The two marker strings stand in for a missing key and for a value that is not a string, so a
// wrong path shows up as a readable mismatch instead of a null dereference.
std::string str_at(const KvObject& object, std::initializer_list<std::string_view> path) {
  const KvValue* value = nullptr;
  for (auto key : path) {
    value = value ? kv_child(*value, key) : kv_child(object, key);
    if (!value) return "<missing>";
  }
  auto text = kv_str(value);
  return text ? std::string(*text) : "<object>";
}

TEST(KvReader, ReadsNestedObjectsAndUnescapes) {
  auto parsed = parse_kv("\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"D:\\\\SteamLibrary\"\n\t}\n}\n");
  ASSERT_TRUE(parsed) << parsed.error().message;
  ASSERT_EQ(parsed->size(), 1u);
  // The root key "libraryfolders" does not appear in the tree; entry 0 is already its first child.
  EXPECT_EQ((*parsed)[0].key, "0");
  EXPECT_EQ(str_at(*parsed, {"0", "path"}), "D:\\SteamLibrary");
}

TEST(KvReader, TopLevelStringBecomesOneEntryAndEmptyObjectIsEmpty) {
  auto pair = parse_kv("\"a\" \"b\"");
  ASSERT_TRUE(pair);
  ASSERT_EQ(pair->size(), 1u);
  EXPECT_EQ((*pair)[0].key, "a");
  EXPECT_EQ(*kv_str(&(*pair)[0].value), "b");

  auto empty = parse_kv("\"a\" {}");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

// The object holds b=c, b=d and Bb=e. Both lookups return the first match in file order, so "b"
// gives c and never d. Only the loose one ignores case: "B" finds the first b, while "bb" skips
// both b entries and finds Bb.
TEST(KvReader, DuplicateKeysAreKeptAndLookupIsExact) {
  auto parsed = parse_kv("root { b c b d Bb e }");
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->size(), 3u);
  EXPECT_EQ(*kv_str(kv_child(*parsed, "b")), "c");
  EXPECT_EQ(kv_child(*parsed, "B"), nullptr);
  EXPECT_EQ(*kv_str(kv_child_loose(*parsed, "B")), "c");
  EXPECT_EQ(*kv_str(kv_child_loose(*parsed, "bb")), "e");
  // A string value has no children.
  EXPECT_EQ(kv_child((*parsed)[0].value, "x"), nullptr);
}

TEST(KvReader, EscapesOutsideTheListKeepTheirBackslash) {
  struct Case {
    std::string input;
    std::string value;
  };
  // Only the first entry's value is compared. An unlisted escape such as \q keeps both characters,
  // // inside an unquoted word does not start a comment, and the lone byte 0xFF turns into the
  // three bytes of U+FFFD. In the last case the bracketed word is an ordinary key and #include its
  // value.
  const Case cases[] = {
      {"k \"x\\qy\"", "x\\qy"},
      {"k \"x\\\"y\"", "x\"y"},
      {"k \"a\\nb\\tc\\rd\\\\e\"", "a\nb\tc\rd\\e"},
      {"k \"multi\nline\"", "multi\nline"},
      {"k \"\"", ""},
      {"k a//b", "a//b"},
      {"k \"\xff\"", "\xEF\xBF\xBD"},
      {"[$WIN32] #include", "#include"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_kv(c.input);
    ASSERT_TRUE(parsed) << c.input << ": " << parsed.error().message;
    EXPECT_EQ(*kv_str(&(*parsed)[0].value), c.value) << c.input;
  }
}

// A block comment that is never closed runs to the end of the input and is accepted once the root
// object is complete. A line comment likewise needs no newline after it.
TEST(KvReader, SkipsComments) {
  auto parsed = parse_kv("// header comment\n\"a\" /* between */ { \"k\" \"v\" } /* unterminated");
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(str_at(*parsed, {"k"}), "v");
  auto line_at_end = parse_kv("a { k v } // no newline");
  EXPECT_TRUE(line_at_end);
}

TEST(KvReader, ReportsEachErrorWithItsOffset) {
  struct Case {
    std::string input;
    std::string_view message;
    size_t offset;
  };
  // Offsets count bytes from 0. A misplaced token is reported where it starts: in "a { k }" the
  // brace at 6 stands where the value of k should be. Running out of input normally gives the
  // length of the text, as 3 for "a {". A string cut off right after a backslash gives one more:
  // that text has 5 bytes and reports 6. In the last case the mark takes 3 bytes, the quoted name
  // 10 and the space 1, so the brace is at 14.
  const Case cases[] = {
      {"a { k }", kKvUnexpectedCloseBrace, 6},
      {"a {", kKvUnclosedObject, 3},
      {"a { k v ", kKvUnclosedObject, 8},
      {"\"a\"", kKvEndOfInput, 3},
      {"", kKvEndOfInput, 0},
      {"a \"b", kKvUnclosedString, 4},
      {"a \"b\\", kKvUnclosedString, 6},
      {"a \"b\\\"", kKvUnclosedString, 6},
      {"{ a b }", kKvUnexpectedBrace, 0},
      {"a { { } }", kKvUnexpectedBrace, 4},
      {"\"a\" \"b\" \"c\" \"d\"", kKvTrailingContent, 8},
      {"a { } junk", kKvTrailingContent, 6},
      {"\xEF\xBB\xBF\"AppState\" { }", kKvTrailingContent, 14},
  };
  for (const auto& c : cases) {
    auto parsed = parse_kv(c.input);
    ASSERT_FALSE(parsed) << c.input;
    EXPECT_EQ(parsed.error().message, c.message) << c.input;
    EXPECT_EQ(parsed.error().offset, c.offset) << c.input;
  }
}

// Strings are unescaped in place, in blocks of 16 bytes where possible: every
// mix of runs and escapes must come out as a plain byte-by-byte reading would.
TEST(KvReader, EscapedStringsOfEveryShapeMatchAPlainReading) {
  // The fixed seed gives the same 500 inputs on each run, so a failure can be reproduced. Unsigned
  // arithmetic wraps, which the generator relies on.
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after very short cycles, so the lowest 8 are dropped
    // before the remainder is taken.
    return (seed >> 8) % below;
  };
  const char pieces[] = {'a', 'Z', '0', ' ', '{', '}', '/', '\n'};
  const char escaped[] = {'"', '\\', 'n', 'r', 't', 'q', '/', '{'};
  for (int round = 0; round < 500; ++round) {
    std::string raw, expected;
    // From dense escapes to long plain runs between them.
    const std::uint32_t spacing = 2 + static_cast<std::uint32_t>(round % 40);
    // Lengths run from 0 to 119 steps, so empty strings and strings spanning several 16-byte
    // blocks both occur.
    const std::uint32_t length = next(120);
    for (std::uint32_t i = 0; i < length; ++i) {
      // On average one step in `spacing` is an escape; spacing runs from 2 to 41 as the rounds go
      // on.
      if (next(spacing) == 0) {
        const char e = escaped[next(8)];
        raw += '\\';
        raw += e;
        switch (e) {
          case '"': expected += '"'; break;
          case '\\': expected += '\\'; break;
          case 'n': expected += '\n'; break;
          case 'r': expected += '\r'; break;
          case 't': expected += '\t'; break;
          // q, / and { are not known escapes, so the backslash stays in the expected text too.
          default: expected += '\\'; expected += e;
        }
      } else {
        const char c = pieces[next(8)];
        raw += c;
        expected += c;
      }
    }
    // Two strings in a row: the first one's rewriting must not touch the second.
    const std::string input = "root { \"" + raw + "\" \"" + raw + "\" tail \"x\\\\y\" }";
    auto parsed = parse_kv(input);
    ASSERT_TRUE(parsed) << input << ": " << parsed.error().message;
    ASSERT_EQ(parsed->size(), 2u) << input;
    EXPECT_EQ((*parsed)[0].key, expected) << input;
    EXPECT_EQ(*kv_str(&(*parsed)[0].value), expected) << input;
    EXPECT_EQ(*kv_str(kv_child(*parsed, "tail")), "x\\y") << input;
    // The same string as the last bytes of the text, so that its runs and
    // escapes meet the end of the input wherever they fall.
    const std::string last = "k \"" + raw + "\"";
    auto at_end = parse_kv(last);
    ASSERT_TRUE(at_end) << last << ": " << at_end.error().message;
    EXPECT_EQ(*kv_str(kv_child(*at_end, "k")), expected) << last;
  }
}

TEST(KvReader, MovedDocumentKeepsItsTexts) {
  // Short texts too: the document's storage must not move with it.
  auto parsed = parse_kv("a { k v \"e\\\"s\" \"\xff\" }");
  ASSERT_TRUE(parsed);
  KvDocument document = std::move(*parsed);
  KvDocument moved = std::move(document);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0].key, "k");
  EXPECT_EQ(*kv_str(&moved[0].value), "v");
  EXPECT_EQ(moved[1].key, "e\"s");
  EXPECT_EQ(*kv_str(&moved[1].value), "\xEF\xBF\xBD");
  // The flag describes the input, not the stored text: the 0xFF byte was replaced by valid UTF-8,
  // yet the flag stays false, also after two moves.
  EXPECT_FALSE(moved.was_valid_utf8());
  EXPECT_TRUE(parse_kv("a { k v }")->was_valid_utf8());
}

TEST(KvReader, ParseUintFollowsTheNumericRule) {
  struct Case {
    std::string_view text;
    UintWidth width;
    std::optional<std::uint64_t> value;
  };
  // The limits are tested on both sides: 18446744073709551615 is the largest 64-bit value and one
  // more gives no value instead of wrapping to 0; 4294967295 and 4294967296 do the same for 32
  // bits. One leading plus is allowed, but digits must follow, and spaces, signs of another kind,
  // prefixes and fractions reject the whole text.
  const Case cases[] = {
      {"76561197960265728", UintWidth::Bits64, 76561197960265728ull},
      {"+5", UintWidth::Bits64, 5},
      {"18446744073709551615", UintWidth::Bits64, 18446744073709551615ull},
      {"18446744073709551616", UintWidth::Bits64, std::nullopt},
      {"4294967295", UintWidth::Bits32, 4294967295ull},
      {"4294967296", UintWidth::Bits32, std::nullopt},
      {"-5", UintWidth::Bits64, std::nullopt},
      {"", UintWidth::Bits64, std::nullopt},
      {"+", UintWidth::Bits64, std::nullopt},
      {" 5", UintWidth::Bits64, std::nullopt},
      {"5 ", UintWidth::Bits64, std::nullopt},
      {"0x10", UintWidth::Bits64, std::nullopt},
      {"1.5", UintWidth::Bits64, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(kv_parse_uint(c.text, c.width), c.value) << c.text;
}

TEST(KvReader, MillionNestedObjectsNeitherOverflowNorRecurse) {
  constexpr size_t depth = 1'000'000;
  std::string text;
  // Each level takes 4 bytes to open and 1 to close, so the reserve holds the whole text without
  // regrowing.
  text.reserve(depth * 6);
  for (size_t i = 0; i < depth; ++i) text += "a {\n";
  for (size_t i = 0; i < depth; ++i) text += "}";
  // The tree is also destroyed at this depth when the test ends, so its destructor must cope with
  // a million levels just as the parser does.
  auto parsed = parse_kv(text);
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->size(), 1u);
  // Unclosed at the same depth fails cleanly too.
  text.pop_back();
  // One closing brace is gone, which leaves just the outermost object open.
  auto unclosed = parse_kv(text);
  ASSERT_FALSE(unclosed);
  EXPECT_EQ(unclosed.error().message, kKvUnclosedObject);
}

TEST(KvReader, EveryTruncationOfARealFileFailsCleanlyOrParses) {
  const std::string text = testdata("appmanifest_1097430_win-dotfiles.acf");
  for (size_t length = 0; length < text.size(); ++length) {
    auto parsed = parse_kv(text.substr(0, length));
    if (!parsed) {
      // The extra 1 is needed for cuts that fall right after a backslash inside a quoted string,
      // where the reported offset is one past the end.
      EXPECT_LE(parsed.error().offset, length + 1);
    }
  }
}

TEST(KvReader, ReadsFilesTheSteamClientWrote) {
  auto manifest = parse_kv(testdata("appmanifest_1097430_win-dotfiles.acf"));
  ASSERT_TRUE(manifest) << manifest.error().message;
  EXPECT_EQ(str_at(*manifest, {"appid"}), "1097430");
  EXPECT_EQ(str_at(*manifest, {"name"}), "依盖之书 book of yog");
  EXPECT_EQ(str_at(*manifest, {"LauncherPath"}), "C:\\Steam\\steam.exe");

  auto folders = parse_kv(testdata("libraryfolders_new_4libs_ArtemisManager.vdf"));
  ASSERT_TRUE(folders) << folders.error().message;
  EXPECT_EQ(folders->size(), 4u);
  // The inner lookup is dereferenced unchecked, so this line needs folder "0" to be present.
  EXPECT_NE(kv_child(*kv_child(*folders, "0"), "apps"), nullptr);

  auto old_folders = parse_kv(testdata("libraryfolders_old_GameFinder.vdf"));
  ASSERT_TRUE(old_folders) << old_folders.error().message;

  auto users = parse_kv(testdata("loginusers_2021_Buxenus.vdf"));
  ASSERT_TRUE(users) << users.error().message;
  EXPECT_EQ(users->size(), 4u);

  auto config = parse_kv(testdata("config_2021_Buxenus_redacted.vdf"));
  ASSERT_TRUE(config) << config.error().message;

  auto local = parse_kv(testdata("localconfig_excerpt_KeksNino.vdf"));
  ASSERT_TRUE(local) << local.error().message;

  // The old manifest begins with a byte-order mark: the mark becomes a bare
  // key and the real key its value, so the rest is trailing content.
  auto bom = parse_kv(testdata("appmanifest_72850_bom_GameFinder.acf"));
  ASSERT_FALSE(bom);
  EXPECT_EQ(bom.error().message, kKvTrailingContent);
}

}  // namespace
}  // namespace zf::steam
