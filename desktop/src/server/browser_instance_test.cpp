/*
 * Checks the text form of the instance file without disk or network: a valid pair survives writing
 * and parsing, and text that misses any one condition is refused as a whole.
 */
#include "desktop/src/server/browser_instance.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zf {
namespace {

const std::string kSecret(64, 'a');

TEST(BrowserInstanceFile, TextRoundTrips) {
  const BrowserInstance instance{49731, "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"};
  const std::string text = browser_instance_text(instance);
  EXPECT_EQ(text, R"({"port":49731,"secret":")" + instance.secret + "\"}\n");
  const auto parsed = parse_browser_instance(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->port, 49731);
  EXPECT_EQ(parsed->secret, instance.secret);
}

TEST(BrowserInstanceFile, RefusesAnythingButAPortAndAFullSecret) {
  // From the fourth text on, each one breaks a single condition and keeps the other member valid,
  // so a dropped check shows up as one named failure. The secrets miss by one character, by letter
  // case, by one letter past f, or by type.
  const std::string cases[] = {
      "",
      "not json",
      "[]",
      R"({"secret":")" + kSecret + "\"}",
      R"({"port":80})",
      R"({"port":"80","secret":")" + kSecret + "\"}",
      R"({"port":0,"secret":")" + kSecret + "\"}",
      R"({"port":65536,"secret":")" + kSecret + "\"}",
      R"({"port":-1,"secret":")" + kSecret + "\"}",
      R"({"port":18446744073709551615,"secret":")" + kSecret + "\"}",
      R"({"port":80.5,"secret":")" + kSecret + "\"}",
      R"({"port":80,"secret":")" + kSecret.substr(1) + "\"}",
      R"({"port":80,"secret":")" + std::string(64, 'A') + "\"}",
      R"({"port":80,"secret":")" + std::string(63, 'a') + "g\"}",
      R"({"port":80,"secret":1})",
  };
  for (const std::string& text : cases) EXPECT_FALSE(parse_browser_instance(text)) << text;
  // 65535 is the last port accepted, and unknown members are ignored.
  EXPECT_TRUE(parse_browser_instance(R"({"port":65535,"secret":")" + kSecret + R"(","extra":true})"));
}

}  // namespace
}  // namespace zf
