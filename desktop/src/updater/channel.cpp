#include "desktop/src/updater/channel.hpp"

#include "core/net/hosts.hpp"
#include "core/util/utf8.hpp"

namespace zf::updater {

std::string resolve_update_channel(const std::optional<std::string>& channel, std::string_view current_version) {
  if (channel) {
    // Lower-casing only ASCII is enough: no other character lower-cases to a
    // letter of "stable" or "unstable".
    std::string wanted = ascii_lower(trim_unicode_space(*channel));
    if (wanted == kStableChannel || wanted == kUnstableChannel) return wanted;
  }
  return std::string(current_version.find('-') != std::string_view::npos ? kUnstableChannel : kStableChannel);
}

std::string update_endpoint(std::string_view channel, std::string_view base) {
  std::string url(base);
  url += channel == kUnstableChannel ? "/unstable.json" : "/latest.json";
  return url;
}

std::string update_endpoint(std::string_view channel) { return update_endpoint(channel, hosts::kUpdateEndpointBase); }

}  // namespace zf::updater
