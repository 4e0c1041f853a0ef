/*
 * Checks is_host_allowed from both sides: hosts it must accept, and near misses, blanks, addresses
 * and picture hosts it must refuse. The last test runs host_of_url first, the order callers use.
 */
#include "core/net/allow_list.hpp"

#include <gtest/gtest.h>

#include "core/net/hosts.hpp"
#include "core/net/url.hpp"

namespace zf::net {
namespace {

TEST(AllowList, AllowsEveryListedHostAndTheHomeHost) {
  for (auto host : hosts::kAllowedHosts) EXPECT_TRUE(is_host_allowed(host)) << host;
  // The update host is not in kAllowedHosts, so it passes only through the host parsed from
  // kHomeAddress.
  EXPECT_TRUE(is_host_allowed(hosts::kUpdateHost));
}

TEST(AllowList, ComparesExactly) {
  // is_host_allowed does no lower-casing itself, so a mixed-case spelling given directly is
  // refused.
  EXPECT_FALSE(is_host_allowed("Store.SteamPowered.com"));
  EXPECT_FALSE(is_host_allowed("evil.store.steampowered.com"));
  EXPECT_FALSE(is_host_allowed("store.steampowered.com."));
  EXPECT_FALSE(is_host_allowed("steampowered.com"));
  EXPECT_FALSE(is_host_allowed(""));
  EXPECT_FALSE(is_host_allowed("127.0.0.1"));
}

TEST(AllowList, ImageHostsStayOff) {
  // Only the page loads pictures; native code has no reason to reach them.
  EXPECT_FALSE(is_host_allowed(hosts::kEpicImages));
  EXPECT_FALSE(is_host_allowed(hosts::kMicrosoftStoreImages));
  for (auto host : hosts::kGogImageHosts) EXPECT_FALSE(is_host_allowed(host)) << host;
}

TEST(AllowList, UrlHostsAreComparedAfterLowerCasing) {
  EXPECT_TRUE(is_host_allowed(*host_of_url("https://STORE.steampowered.COM/api")));
  EXPECT_FALSE(is_host_allowed(*host_of_url("https://cdn.store.steampowered.com/api")));
}

}  // namespace
}  // namespace zf::net
