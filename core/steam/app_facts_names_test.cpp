#include "core/steam/app_facts_names.hpp"

#include <gtest/gtest.h>

namespace zf::steam {
namespace {

TEST(AppFactsNames, GenresFeaturesAndDeckStates) {
  EXPECT_EQ(genre_name(1), "动作");
  EXPECT_EQ(genre_name(74), "血腥");
  EXPECT_EQ(genre_name(5), "#5");
  EXPECT_EQ(feature_name(2), "单人");
  EXPECT_EQ(feature_name(62), "家庭共享");
  EXPECT_EQ(feature_name(45), "#45");
  EXPECT_EQ(deck_status_name(0), std::nullopt);
  EXPECT_EQ(deck_status_name(1), "unsupported");
  EXPECT_EQ(deck_status_name(2), "playable");
  EXPECT_EQ(deck_status_name(3), "verified");
  EXPECT_EQ(deck_status_name(4), std::nullopt);
}

}  // namespace
}  // namespace zf::steam
