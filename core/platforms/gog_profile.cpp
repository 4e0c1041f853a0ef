#include "core/platforms/gog_profile.hpp"

#include <fmt/format.h>

#include <charconv>
#include <limits>

#include "core/net/allow_list.hpp"
#include "core/net/hosts.hpp"
#include "core/net/url.hpp"
#include "core/platforms/source_notes.hpp"

namespace zf::platforms {

namespace {

// Plain ASCII ranges keep the result independent of the locale, and bytes from 0x80 up match none
// of them.
bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// A JSON integer that fits 64 signed bits. Real answers send the id as a text
// of digits, which is read under the same range rule.
std::optional<std::int64_t> signed_integer(const Json& value) {
  // The JSON type counts unsigned numbers as integers too, so they are excluded here and go
  // through the range check below. Without that check 9223372036854775808 would turn negative in
  // the cast.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto wide = value.get<std::uint64_t>();
    if (wide > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(wide);
  }
  return std::nullopt;
}

std::optional<std::int64_t> game_id(const Json& value) {
  if (!value.is_string()) return signed_integer(value);
  const auto& text = value.get_ref<const std::string&>();
  if (text.empty()) return std::nullopt;
  // `from_chars` alone would accept a leading "-" and stop quietly at the "a" of "12a". Hence the
  // number -7 is a valid id, but the text "-7" is not.
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t id = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // Digits beyond the 64-bit range end up here as an error.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

// `playtime` of the first member of `stats` in key order (byte order of the
// account keys), when it is an integer of at least 1.
std::optional<std::uint64_t> playtime_of(const Json* stats) {
  if (stats == nullptr || !stats->is_object() || stats->empty()) return std::nullopt;
  // Searches for the smallest key itself, so the result does not depend on the order in which the
  // object iterates. With {"b":{"playtime":5},"a":{"playtime":120}} it settles on "a" and gives
  // 120.
  auto first = stats->begin();
  for (auto it = stats->begin(); it != stats->end(); ++it) {
    if (it.key() < first.key()) first = it;
  }
  const Json* playtime = find_member(first.value(), "playtime");
  if (playtime == nullptr) return std::nullopt;
  auto minutes = signed_integer(*playtime);
  if (!minutes || *minutes < 1) return std::nullopt;
  return static_cast<std::uint64_t>(*minutes);
}

// A failed first page: a missing or closed profile says so, anything else is
// a network failure. The failure's own text is the detail.
SourceBatch gog_failure_batch(std::string_view user_name, const net::HttpFailure& failure) {
  SourceBatch batch = network_failure_batch("GOG", failure);
  if (failure.kind == net::HttpFailureKind::Status && (failure.status == 404 || failure.status == 410)) {
    batch.note = fmt::format("GOG 上找不到用户名「{}」。请核对拼写（就是个人主页地址里 /u/ 后面的那一段），"
                             "改好后点「重新拉取」。",
                             user_name);
  } else if (failure.kind == net::HttpFailureKind::Status && (failure.status == 401 || failure.status == 403)) {
    batch.note = fmt::format("GOG 用户「{}」的个人资料没有公开，读不到游戏列表。请在 GOG 的隐私设置里把个人资料设为公开，"
                             "再点「重新拉取」。",
                             user_name);
  }
  return batch;
}

}  // namespace

std::string encode_path_segment(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char raw : text) {
    // `char` may be signed; formatted as it is, a byte such as 0xC3 could come out as a negative
    // number instead of "C3".
    const auto c = static_cast<unsigned char>(raw);
    if (is_unreserved(c)) {
      out.push_back(raw);
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

// Encoding keeps a "/", "?" or "&" in the name from changing the path or the query.
std::string gog_page_url(std::string_view user_name, int page) {
  return fmt::format("https://{}/u/{}/games/stats?sort=recent_playtime&order=desc&page={}", hosts::kGogWeb,
                     encode_path_segment(user_name), page);
}

Expected<GogPage, GogPageError> parse_gog_page(std::string_view body) {
  auto document = parse_json(body);
  if (!document) return make_unexpected(GogPageError::NotJson);
  const Json* embedded = find_member(*document, "_embedded");
  const Json* items = embedded != nullptr ? find_member(*embedded, "items") : nullptr;
  if (embedded == nullptr || !embedded->is_object() || items == nullptr || !items->is_array()) {
    return make_unexpected(GogPageError::NoGamesSection);
  }

  GogPage page;
  // Counts dropped entries as well, because the caller compares this with kGogFullPage. Counting
  // only the games would make a page of 50 with one unusable entry look like the last one.
  page.item_count = items->size();
  for (const Json& item : *items) {
    const Json* game = find_member(item, "game");
    if (game == nullptr || !game->is_object()) continue;
    const Json* id_value = find_member(*game, "id");
    auto id = id_value != nullptr ? game_id(*id_value) : std::nullopt;
    if (!id) continue;
    const Json* title = find_member(*game, "title");
    if (title == nullptr || !title->is_string() || title->get_ref<const std::string&>().empty()) continue;

    PlatformGame record;
    record.source = "gog";
    // Written back from the number, so an id text with leading zeros, "007", becomes "7" and gives
    // the same media key as the number 7.
    record.source_id = std::to_string(*id);
    record.media_key = make_media_key("gog", record.source_id);
    record.title = title->get<std::string>();
    record.owned = true;
    if (const Json* image = find_member(*game, "image");
        image != nullptr && image->is_string() && !image->get_ref<const std::string&>().empty()) {
      record.cover_url = image->get<std::string>();
    }
    // `stats` is a member of the item, beside `game` and not inside it.
    record.playtime_minutes = playtime_of(find_member(item, "stats"));
    page.games.push_back(std::move(record));
  }
  const Json* links = find_member(*document, "_links");
  const Json* next = links != nullptr ? find_member(*links, "next") : nullptr;
  page.has_next = next != nullptr && !next->is_null();
  return page;
}

SourceBatch fetch_gog_profile_from(const net::HttpClient& client, std::string_view user_name,
                                   net::RequestDeadline until) {
  SourceBatch batch;
  // Only the first page decides the note; a later page that fails only ends
  // the paging.
  bool first_page = true;
  auto warn = [&batch](std::string text, std::string detail = {}) {
    batch.note = std::move(text);
    batch.note_kind = NoteKind::Warning;
    batch.note_detail = std::move(detail);
  };
  for (int page_number = 1; page_number <= kGogPageLimit; ++page_number) {
    const std::string url = gog_page_url(user_name, page_number);
    auto host = net::host_of_url(url);
    if (!host) break;
    if (!net::is_host_allowed(*host)) {
      warn("GOG 的地址不在允许访问的列表里，没有去取。", *host);
      break;
    }
    auto body = net::fetch_text_classified(client, url, until);
    if (!body) {
      if (first_page) {
        SourceBatch failed = gog_failure_batch(user_name, body.error());
        warn(std::move(failed.note), std::move(failed.note_detail));
      }
      break;
    }
    auto page = parse_gog_page(*body);
    if (!page) {
      if (first_page) {
        warn(page.error() == GogPageError::NotJson
                 ? std::string("GOG 返回的不是游戏列表（页面可能改了版，或被网络中间的设备拦下），稍后点「重新拉取」再试。")
                 : fmt::format("GOG 用户「{}」的主页上没有公开的游戏列表：用户名可能不对，或个人资料设为了私有。"
                               "请核对用户名，或在 GOG 的隐私设置里把个人资料设为公开，再点「重新拉取」。",
                               user_name),
             page.error() == GogPageError::NotJson ? "响应不是合法 JSON" : "");
      }
      break;
    }
    first_page = false;
    for (auto& game : page->games) batch.games.push_back(std::move(game));
    if (!page->has_next || page->item_count < kGogFullPage) break;
  }
  if (!first_page) {
    batch.note = fmt::format("GOG 用户「{}」的公开主页：{} 个游戏", user_name, batch.games.size());
    batch.note_detail = fmt::format("https://{}/u/{}/games/stats", hosts::kGogWeb, user_name);
  }
  return batch;
}

SourceBatch fetch_gog_profile(std::string_view user_name, net::RequestDeadline until) {
  return fetch_gog_profile_from(net::shared_http_client(), user_name, until);
}

}  // namespace zf::platforms
