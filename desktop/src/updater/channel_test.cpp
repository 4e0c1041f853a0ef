/*
 * Checks how a channel argument and a version combine into a channel name, and how that name
 * becomes a manifest URL. The last checks chain both steps over the configured base, as a caller
 * would.
 */
#include "desktop/src/updater/channel.hpp"

#include <gtest/gtest.h>

#include "core/net/hosts.hpp"

namespace zf::updater {
namespace {

struct ChannelCase {
  std::optional<std::string> argument;
  std::string version;
  std::string expected;
};

TEST(UpdateChannel, ResolvesArgumentOrFallsBackToVersion) {
  // Each unrecognised argument is paired with a version that decides the result: "beta" gives
  // "unstable" beside "0.1.0-unstable.3" but "stable" beside "0.1.0". Only outer white space is
  // trimmed, so "st able" is also unrecognised and the hyphen in "0.1.0-rc.1" decides.
  const ChannelCase cases[] = {
      {std::nullopt, "0.1.0-unstable.3", "unstable"},
      {std::nullopt, "0.1.0", "stable"},
      {" Stable ", "0.1.0-unstable.3", "stable"},
      {"\xe3\x80\x80UNSTABLE\t\n", "0.1.0", "unstable"},  // ideographic space
      {"unstable", "0.1.0", "unstable"},
      {"beta", "0.1.0-unstable.3", "unstable"},
      {"beta", "0.1.0", "stable"},
      {"", "0.1.0", "stable"},
      {"st able", "0.1.0-rc.1", "unstable"},
      {"\xe2\x84\xaatable", "0.1.0", "stable"},  // not a letter of the name
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolve_update_channel(c.argument, c.version), c.expected)
        << (c.argument ? *c.argument : "<none>") << " / " << c.version;
  }
}

TEST(UpdateChannel, EndpointPerChannel) {
  EXPECT_EQ(update_endpoint("unstable", "https://h/zenfold/desktop"), "https://h/zenfold/desktop/unstable.json");
  EXPECT_EQ(update_endpoint("stable", "https://h/zenfold/desktop"), "https://h/zenfold/desktop/latest.json");
  // An unknown channel name gets the stable manifest, not an error.
  EXPECT_EQ(update_endpoint("other", "https://h/zenfold/desktop"), "https://h/zenfold/desktop/latest.json");
  const std::string configured = update_endpoint(resolve_update_channel(std::nullopt, "0.1.0-unstable.3"));
  EXPECT_EQ(configured, std::string(hosts::kUpdateEndpointBase) + "/unstable.json");
  EXPECT_TRUE(configured.ends_with("/zenfold/desktop/unstable.json"));
}

}  // namespace
}  // namespace zf::updater
