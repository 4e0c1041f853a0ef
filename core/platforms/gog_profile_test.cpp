/*
 * Checks how the GOG profile reader builds its URLs and parses a page, all on literal strings and
 * without any network access.
 */
#include "core/platforms/gog_profile.hpp"

#include <gtest/gtest.h>

namespace zf::platforms {
namespace {

TEST(GogProfileUrl, PercentEncodesEveryByteOutsideTheUnreservedSet) {
  EXPECT_EQ(encode_path_segment("Az09-._~"), "Az09-._~");
  EXPECT_EQ(encode_path_segment("a b"), "a%20b");
  // "ö" is two bytes in UTF-8, C3 B6, and each is encoded separately.
  EXPECT_EQ(encode_path_segment("Jörg"), "J%C3%B6rg");
  // "%" is encoded too, so a name that already contains an escape is encoded a second time rather
  // than passed through.
  EXPECT_EQ(encode_path_segment("a/b?c%"), "a%2Fb%3Fc%25");
  EXPECT_EQ(gog_page_url("Jörg x", 3),
            "https://www.gog.com/u/J%C3%B6rg%20x/games/stats?sort=recent_playtime&order=desc&page=3");
}

// Three of the ten items survive. The first takes 120 from account "a", although "b" is written
// first. The second has an id in text form, and its zero playtime and empty image both give none.
// The third shows that a negative number is a valid id and that `stats` may be an array. Each of
// the others fails on its id, its title or its shape.
TEST(GogPage, ReadsEntries) {
  auto page = parse_gog_page(R"({"_embedded":{"items":[
      {"game":{"id":1207658924,"title":"The Witcher","image":"https://images.gog-statics.com/w"},
       "stats":{"b":{"playtime":5},"a":{"playtime":120}}},
      {"game":{"id":"1453375253","title":"Text Id","image":""},"stats":{"a":{"playtime":0}}},
      {"game":{"id":-7,"title":"Negative"},"stats":[]},
      {"game":{"id":1.5,"title":"Fraction"}},
      {"game":{"id":9223372036854775808,"title":"Too Large"}},
      {"game":{"id":"12a","title":"Bad Text"}},
      {"game":{"id":2,"title":""}},
      {"game":{"id":3}},
      {"game":"not an object"},
      "not an object"
    ]},"_links":{"next":{"href":"x"}}})");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->item_count, 10u);
  EXPECT_TRUE(page->has_next);
  ASSERT_EQ(page->games.size(), 3u);
  EXPECT_EQ(page->games[0], (PlatformGame{"gog|1207658924", "gog", "1207658924", "The Witcher", true, 120u,
                                          "https://images.gog-statics.com/w"}));
  EXPECT_EQ(page->games[1].media_key, "gog|1453375253");
  EXPECT_EQ(page->games[1].playtime_minutes, std::nullopt);
  EXPECT_EQ(page->games[1].cover_url, std::nullopt);
  EXPECT_EQ(page->games[2].source_id, "-7");
}

TEST(GogPage, NextLinkMustBePresentAndNotNull) {
  EXPECT_FALSE(parse_gog_page(R"({"_embedded":{"items":[]},"_links":{"next":null}})")->has_next);
  EXPECT_FALSE(parse_gog_page(R"({"_embedded":{"items":[]},"_links":{}})")->has_next);
  EXPECT_FALSE(parse_gog_page(R"({"_embedded":{"items":[]}})")->has_next);
  // Only absence and null mean that there is no next page; the value false still counts as a link.
  EXPECT_TRUE(parse_gog_page(R"({"_embedded":{"items":[]},"_links":{"next":false}})")->has_next);
}

TEST(GogPage, ErrorsForBodiesWithoutGames) {
  EXPECT_EQ(parse_gog_page("<html>").error(), GogPageError::NotJson);
  // All of these are valid JSON, so the error must be about the missing section and not about
  // parsing.
  for (const char* body : {"[]", "{}", R"({"_embedded":[]})", R"({"_embedded":{"items":{}}})"}) {
    EXPECT_EQ(parse_gog_page(body).error(), GogPageError::NoGamesSection) << body;
  }
}

}  // namespace
}  // namespace zf::platforms
