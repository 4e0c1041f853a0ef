#include "desktop/src/server/browser_access.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <stdexcept>

#include "core/util/env.hpp"
#include "core/util/json.hpp"
#include "core/util/utf8.hpp"
#include "desktop/src/lib/config.hpp"
#include "desktop/src/server/api_routes.hpp"
#include "desktop/src/server/http_request.hpp"

namespace zf {
namespace {

constexpr std::size_t kTokenBytes = 32;
constexpr std::size_t kCodeBytes = 16;

// The lengths have to match first, because sodium_memcmp reads the same number of bytes from both
// sides. It takes equally long wherever the first difference lies.
bool equal_secrets(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// "application/json", optionally followed by parameters such as a charset.
bool is_json_content_type(std::string_view value) {
  // "application/json; charset=utf-8" is cut at index 16. Without a semicolon find gives npos and
  // substr keeps the whole value.
  const std::string_view media = value.substr(0, value.find(';'));
  std::string_view trimmed = media;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  return ascii_iequals(trimmed, "application/json");
}

// "application/x-www-form-urlencoded", optionally with parameters.
bool is_form_content_type(std::string_view value) {
  std::string_view media = value.substr(0, value.find(';'));
  while (!media.empty() && media.back() == ' ') media.remove_suffix(1);
  return ascii_iequals(media, "application/x-www-form-urlencoded");
}

SessionAnswer refuse(int status, std::string_view code, std::string_view detail) {
  return {status, api_error_body(code, detail)};
}

}  // namespace

// Past the scheme an origin looks like a Host header, so the same rule judges both. The origin
// "null" fails at the scheme.
bool is_own_origin(std::string_view origin, int port) {
  constexpr std::string_view kScheme = "http://";
  return origin.starts_with(kScheme) && host_header_allowed(origin.substr(kScheme.size()), port);
}

std::string random_secret(std::size_t bytes) {
  // sodium_init returns 1 when it has already run, so only a negative value is a failure.
  if (sodium_init() < 0) throw std::runtime_error("the random source cannot be initialised");
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes a NUL: 32 bytes need a buffer of 65, and 64 digits remain after
  // pop_back.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
  hex.pop_back();  // the terminating NUL
  sodium_memzero(raw.data(), raw.size());
  return hex;
}

AccessToken choose_access_token(bool development) {
  // The variable comes first, so it overrides the development token too; a blank one counts as
  // unset.
  if (auto token = env_var_nonblank("ZF_CORE_TOKEN")) return {*token, AccessTokenSource::Environment};
  if (development) return {std::string(config::kDevCoreToken), AccessTokenSource::Development};
  return {random_secret(kTokenBytes), AccessTokenSource::Random};
}

BrowserAccess::BrowserAccess(std::string token, Clock now) : token_(std::move(token)), now_(std::move(now)) {}

bool BrowserAccess::accepts(std::string_view authorization) const { return bearer_matches(authorization, token_); }

std::string BrowserAccess::issue_code() {
  std::string code = random_secret(kCodeBytes);
  std::lock_guard guard(lock_);
  if (open_codes_.size() >= kMaxOpenCodes) open_codes_.erase(open_codes_.begin());
  open_codes_.push_back({code, std::nullopt});
  return code;
}

void BrowserAccess::limit_code(std::string_view code, std::chrono::seconds lifetime) {
  std::lock_guard guard(lock_);
  for (auto& open : open_codes_) {
    if (open.code == code) open.expires = now_() + lifetime;
  }
}

std::optional<std::string> BrowserAccess::redeem(std::string_view code) {
  std::lock_guard guard(lock_);
  const auto now = now_();
  std::erase_if(open_codes_, [now](const OpenCode& open) { return open.expires && *open.expires <= now; });
  // Every open code is compared in full, so the time taken says nothing about
  // how close a guess came.
  auto found = open_codes_.end();
  for (auto it = open_codes_.begin(); it != open_codes_.end(); ++it) {
    if (equal_secrets(it->code, code)) found = it;
  }
  if (found == open_codes_.end()) return std::nullopt;
  open_codes_.erase(found);
  return token_;
}

std::string browser_open_url(int port, std::string_view code) {
  return fmt::format("http://127.0.0.1:{}/#code={}", port, code);
}

SessionAnswer exchange_session_code(BrowserAccess& access, const SessionRequest& request, int port) {
  if (!is_json_content_type(request.content_type)) {
    return refuse(415, "unsupported_media_type", "请求体必须是 JSON");
  }
  if (!is_own_origin(request.origin, port)) {
    return refuse(403, "forbidden_origin", "只接受本机页面的请求");
  }
  const Json body = parse_json_within(request.body, kMaxOutsideJsonDepth);
  if (!body.is_object() || !body.contains("code") || !body["code"].is_string()) {
    return refuse(400, "invalid_args", "请求体需要文本字段 code");
  }
  auto token = access.redeem(body["code"].get<std::string>());
  if (!token) {
    return refuse(403, "invalid_code",
                  "这个地址已经用过、过期或不对（每个地址只能用一次）。请重新启动禅叠馆，它会打开新的页面。");
  }
  Json answer = Json::object();
  answer["token"] = *token;
  return {200, to_json_text(answer)};
}

FormSessionAnswer open_session_by_form(BrowserAccess& access, const SessionRequest& request, int port) {
  if (!is_form_content_type(request.content_type)) return {415, std::nullopt};
  // A page read from a file sends "null". Sandboxed frames of any site send
  // it too, but they cannot know an open code, and the answer is a page for
  // the tab that posted it (unreadable across origins, never framed).
  if (request.origin != "null" && !is_own_origin(request.origin, port)) return {403, std::nullopt};
  std::optional<std::string> code;
  for (const auto& [name, value] : parse_query(request.body)) {
    if (name != "code") continue;
    if (code) return {400, std::nullopt};  // one field, once
    code = value;
  }
  if (!code) return {400, std::nullopt};
  auto token = access.redeem(*code);
  if (!token) return {403, std::nullopt};
  return {200, std::move(token)};
}

}  // namespace zf
