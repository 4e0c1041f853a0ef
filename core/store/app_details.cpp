/*
 * Builds the store request URL for one game, handing out a URL only after the endpoint has parsed
 * and its host has passed the allow-list.
 */
#include "core/store/app_details.hpp"

#include <fmt/format.h>

#include "core/net/allow_list.hpp"
#include "core/net/hosts.hpp"
#include "core/net/url.hpp"

namespace zf::store {

Expected<std::string, std::string> app_details_url(std::uint32_t appid) {
  const auto host = net::host_of_url(hosts::kStoreAppDetails);
  if (!host) return make_unexpected(fmt::format("URL 无法解析：{}", hosts::kStoreAppDetails));
  if (!net::is_host_allowed(*host)) return make_unexpected(fmt::format("host 不在白名单里：{}", *host));
  // Appid 570 gives the query "appids=570&l=schinese".
  return fmt::format("{}?appids={}&l=schinese", hosts::kStoreAppDetails, appid);
}

}  // namespace zf::store
