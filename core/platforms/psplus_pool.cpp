/*
 * Builds game records from a public list of PlayStation Plus titles. fetch_psplus_pool hands the
 * shared client and the configured addresses to fetch_psplus_pool_from, which vets each address,
 * downloads until one delivers a body and passes that body to parse_psplus_pool. The parser keeps
 * the entries whose appid psplus_app_id accepts. Failures end up in the batch's note, beside an
 * empty game list.
 */
#include "core/platforms/psplus_pool.hpp"

#include <fmt/format.h>

#include <charconv>

#include "core/net/allow_list.hpp"
#include "core/net/hosts.hpp"
#include "core/net/url.hpp"

namespace zf::platforms {

std::optional<std::uint32_t> psplus_app_id(const Json& value) {
  std::uint64_t wide = 0;
  if (value.is_string()) {
    std::string_view text = value.get_ref<const std::string&>();
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text) {
      if (c < '0' || c > '9') return std::nullopt;
    }
    std::uint32_t appid = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), appid);
    // The loop above has already refused signs, blanks and letters, so what is left to fail here
    // is a number too large for 32 bits, such as "4294967296", or a zero.
    if (error != std::errc() || end != text.data() + text.size() || appid == 0) return std::nullopt;
    return appid;
  }
  if (value.is_number_unsigned()) {
    wide = value.get<std::uint64_t>();
  } else if (value.is_number_integer()) {
    const auto signed_value = value.get<std::int64_t>();
    if (signed_value < 0) return std::nullopt;
    wide = static_cast<std::uint64_t>(signed_value);
  } else {
    return std::nullopt;
  }
  // Masking comes before the zero test, so 4294967296 gives none while 4294967297 gives 1.
  const auto appid = static_cast<std::uint32_t>(wide & 0xFFFFFFFFu);
  if (appid == 0) return std::nullopt;
  return appid;
}

SourceBatch parse_psplus_pool(std::string_view body, std::string_view address) {
  SourceBatch batch;
  auto file = parse_json(body);
  const Json* games = file ? find_member(*file, "games") : nullptr;
  if (games != nullptr && games->is_array()) {
    for (const Json& entry : *games) {
      if (!entry.is_object()) continue;
      const Json* app_value = find_member(entry, "steamAppId");
      auto appid = app_value != nullptr ? psplus_app_id(*app_value) : std::nullopt;
      if (!appid) continue;
      std::string source_id;
      if (const Json* record = find_member(entry, "recordId"); record != nullptr && record->is_string()) {
        source_id = record->get<std::string>();
      }
      // A missing, empty or non-text recordId falls back to the appid, giving a key such as
      // "psplus|570".
      if (source_id.empty()) source_id = std::to_string(*appid);

      PlatformGame game;
      // The key has to be built before source_id is moved from below.
      game.media_key = make_media_key("psplus", source_id);
      game.source = "psplus";
      game.source_id = std::move(source_id);
      game.steam_app_id = *appid;
      batch.games.push_back(std::move(game));
    }
  }
  batch.note = fmt::format("PS Plus 会免池 {}（{} 条）", address, batch.games.size());
  return batch;
}

SourceBatch fetch_psplus_pool_from(const net::HttpClient& client, std::span<const std::string_view> addresses,
                                   net::RequestDeadline until) {
  // Each failure overwrites the previous one; with no addresses at all the reason in the note
  // stays empty.
  std::string last_error;
  for (std::string_view address : addresses) {
    auto host = net::host_of_url(address);
    if (!host) {
      last_error = fmt::format("URL 无法解析：{}", address);
      continue;
    }
    // Checked before the fetch, so a refused host costs no request and the next address gets its
    // turn.
    if (!net::is_host_allowed(*host)) {
      last_error = fmt::format("host 不在白名单里：{}", *host);
      continue;
    }
    auto body = net::fetch_text(client, address, until);
    if (!body) {
      last_error = body.error();
      continue;
    }
    // Once an address has delivered a body, it decides the result.
    return parse_psplus_pool(*body, address);
  }
  SourceBatch failed;
  failed.note = fmt::format("PS Plus 会免池取数失败：{}", last_error);
  return failed;
}

SourceBatch fetch_psplus_pool(net::RequestDeadline until) {
  return fetch_psplus_pool_from(net::shared_http_client(), hosts::kPsPlusAddresses, until);
}

}  // namespace zf::platforms
