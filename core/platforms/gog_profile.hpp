#pragma once
// The games of a public GOG profile, from the JSON pages of its games
// statistics ("https://<GOG web host>/u/<name>/games/stats?...").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/http_client.hpp"
#include "core/platforms/record.hpp"
#include "core/util/result.hpp"

namespace zf::platforms {

// Pages are requested only while they are full and name a next page.
inline constexpr std::size_t kGogFullPage = 50;
inline constexpr int kGogPageLimit = 40;

// Percent-encodes the UTF-8 bytes of `text` for a URL path: ASCII letters,
// digits and "-._~" stay, every other byte becomes "%XX" (upper-case hex).
std::string encode_path_segment(std::string_view text);

// "https://<GOG web host>/u/<encoded name>/games/stats?sort=recent_playtime&order=desc&page=<page>".
std::string gog_page_url(std::string_view user_name, int page);

struct GogPage {
  std::vector<PlatformGame> games;
  std::size_t item_count = 0;  // elements of `items`, used or not
  bool has_next = false;       // `_links.next` present and not null
};

enum class GogPageError { NotJson, NoGamesSection };

// One page body. Entries without an integer id that fits 64 signed bits (a
// text of digits is accepted too) or without a title are dropped. Pure.
Expected<GogPage, GogPageError> parse_gog_page(std::string_view body);

// Fetches the profile pages of `user_name` (trimmed, not empty) through
// `client`, every request ending by `until` at the latest. Never fails:
// problems of the first page become the note, later pages only end the
// paging.
SourceBatch fetch_gog_profile_from(const net::HttpClient& client, std::string_view user_name,
                                   net::RequestDeadline until = std::nullopt);

// As above through the shared client, so the discovered proxy and the
// request time limits apply as to every other request.
SourceBatch fetch_gog_profile(std::string_view user_name, net::RequestDeadline until = std::nullopt);

}  // namespace zf::platforms
