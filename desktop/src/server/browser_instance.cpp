#include "desktop/src/server/browser_instance.hpp"

#include <fmt/format.h>
#include <httplib.h>

#include <algorithm>

#include "core/util/json.hpp"
#include "desktop/src/lib/private_file.hpp"

namespace zf {
namespace {

constexpr std::size_t kSecretLength = 64;

bool is_lower_hex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A reply that is not JSON parses to a discarded value, which fails the object test and so counts
// as a mismatch.
bool member_is(const Json& object, const char* key, const Json& expected) {
  if (!object.is_object()) return false;
  const auto found = object.find(key);
  return found != object.end() && *found == expected;
}

}  // namespace

std::string browser_instance_text(const BrowserInstance& instance) {
  Json json = Json::object();
  json["port"] = instance.port;
  json["secret"] = instance.secret;
  return to_json_text(json) + "\n";
}

std::optional<BrowserInstance> parse_browser_instance(std::string_view text) {
  const Json json = parse_json_within(text, kMaxOutsideJsonDepth);
  if (!json.is_object()) return std::nullopt;
  const auto port = json.find("port");
  const auto secret = json.find("secret");
  if (port == json.end() || !port->is_number_integer() || secret == json.end() || !secret->is_string()) {
    return std::nullopt;
  }
  const auto number = port->get<long long>();
  if (number < 1 || number > 65535) return std::nullopt;
  BrowserInstance instance{static_cast<int>(number), secret->get<std::string>()};
  if (instance.secret.size() != kSecretLength || !is_lower_hex(instance.secret)) return std::nullopt;
  return instance;
}

Expected<std::filesystem::path, std::string> browser_instance_file() {
  auto dir = private_state_dir();
  if (!dir) return make_unexpected(dir.error());
  return *dir / std::string(kBrowserInstanceFileName);
}

PageRequestAnswer request_page(const BrowserInstance& instance) {
  httplib::Client client("127.0.0.1", instance.port);
  client.set_connection_timeout(2, 0);
  // Opening the browser may take the running instance a moment.
  client.set_read_timeout(10, 0);
  const httplib::Headers headers{{"Authorization", "Bearer " + instance.secret}};
  auto answer = client.Post(std::string(kBrowserPagePath), headers, "{}", "application/json");
  if (!answer) {
    return {PageRequestOutcome::Stale, fmt::format("127.0.0.1:{}: {}", instance.port, httplib::to_string(answer.error()))};
  }
  const Json body = parse_json_within(answer->body, kMaxOutsideJsonDepth);
  if (answer->status == 200 && member_is(body, "opened", Json(true))) return {PageRequestOutcome::Opened, ""};
  if (answer->status == 502 && member_is(body, "error", Json("open_failed"))) {
    const auto detail = body.find("detail");
    return {PageRequestOutcome::OpenFailed, detail != body.end() && detail->is_string() ? detail->get<std::string>() : ""};
  }
  return {PageRequestOutcome::Stale, fmt::format("127.0.0.1:{} answered HTTP {}", instance.port, answer->status)};
}

}  // namespace zf
