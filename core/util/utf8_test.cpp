#include "core/util/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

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
