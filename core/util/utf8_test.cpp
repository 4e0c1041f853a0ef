#include "core/util/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zf {
namespace {

// The ASCII fast path looks at 64 bytes at a time, then eight: a bad byte
// must be found wherever it sits relative to those blocks, and the text
// around it kept.
TEST(Utf8, InvalidByteIsFoundAtEveryPositionOfLongText) {
  const std::string ascii(200, 'a');
  EXPECT_TRUE(is_valid_utf8(ascii));
  for (size_t at = 0; at < ascii.size(); ++at) {
    std::string text = ascii;
    text[at] = '\xff';
    EXPECT_FALSE(is_valid_utf8(text)) << at;
    EXPECT_EQ(utf8_lossy(text), ascii.substr(0, at) + "\xEF\xBF\xBD" + ascii.substr(at + 1)) << at;
  }
}

TEST(Utf8, SequencesAfterAsciiBlocks) {
  struct Case {
    std::string text;
    bool valid;
    std::string lossy;
  };
  const Case cases[] = {
      {"abcdefgh\xE4\xB8\xAD", true, "abcdefgh\xE4\xB8\xAD"},                  // 中 after one block
      {"abcdefg\xE4\xB8\xAD" "abcdefgh", true, "abcdefg\xE4\xB8\xAD" "abcdefgh"},  // across a block edge
      {"abcdefgh\xE4\xB8", false, "abcdefgh\xEF\xBF\xBD"},                    // cut short at the end
      {"abcdefgh\xED\xA0\x80", false, "abcdefgh\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"", true, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
    EXPECT_EQ(utf8_lossy(c.text), c.lossy) << c.text;
  }
}

}  // namespace
}  // namespace zf

namespace zf {
namespace {

TEST(Utf8, CodePointsDecodeAndEncodeBack) {
  const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8E\xAE";  // a é 中 🎮
  std::vector<char32_t> points;
  std::string again;
  for (std::size_t pos = 0; pos < text.size();) {
    points.push_back(next_code_point(text, pos));
    append_utf8(again, points.back());
  }
  EXPECT_EQ(points, (std::vector<char32_t>{U'a', 0xE9, 0x4E2D, 0x1F3AE}));
  EXPECT_EQ(again, text);
}

TEST(Utf8, InvalidSequencesDecodeAsOneReplacementPerMaximalSubpart) {
  // A truncated three-byte sequence, a lone continuation byte, a surrogate.
  const std::string text = "\xE4\xB8" "x\x80\xED\xA0\x80";
  std::vector<char32_t> points;
  for (std::size_t pos = 0; pos < text.size();) points.push_back(next_code_point(text, pos));
  EXPECT_EQ(points, (std::vector<char32_t>{0xFFFD, U'x', 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}));
}

TEST(Utf8, LowerCasesWithTheFullMapping) {
  struct Row {
    const char* text;
    const char* lowered;
  };
  const Row rows[] = {{"DOOM Eternal", "doom eternal"}, {"ÉLAN", "élan"},       {"ＤＯＯＭ", "ｄｏｏｍ"},
                      {"İSTANBUL", "i\xCC\x87stanbul"}, {"ΟΔΥΣΣΕΑΣ", "οδυσσεας"}, {"艾尔登法环", "艾尔登法环"},
                      {"\xFF", "\xEF\xBF\xBD"}};
  for (const Row& row : rows) EXPECT_EQ(unicode_lower(row.text), row.lowered) << row.text;
}

}  // namespace
}  // namespace zf
