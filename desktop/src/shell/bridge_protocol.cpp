/*
 * Turns the page's posted JSON texts into BridgeRequest values, wraps command replies in the
 * envelopes the page's script unpacks, and rules where a navigation may go. A call passes
 * parse_bridge_message on the way in and bridge_envelope on the way out, while event_script
 * carries events the other way. Clicked links and openUrl calls are held to the same scheme list.
 * The functions keep no state between calls.
 */
#include "desktop/src/shell/bridge_protocol.hpp"

#include <array>

#include "core/util/utf8.hpp"
#include "desktop/src/shell/shell_config.hpp"

namespace zf {
namespace {

std::string scheme_of(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return {};
  return ascii_lower(url.substr(0, colon));
}

}  // namespace

Expected<BridgeRequest, std::string> parse_bridge_message(std::string_view text) {
  // The false turns exceptions off, so bad text comes back as a discarded value. The object test
  // must precede the value() calls, which throw on anything but an object.
  const Json message = Json::parse(text, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return make_unexpected(std::string("bridge message is not a JSON object"));
  const Json op = message.value("op", Json());
  if (!op.is_string()) return make_unexpected(std::string("bridge message has no op"));
  const std::string name = op.get<std::string>();
  BridgeRequest request{BridgeOp::Version, {}, Json::object(), Json::object(), {}};
  const Json options = message.value("options", Json());
  // Options of another type are dropped, not refused, so code reading request.options can rely on
  // an object.
  if (options.is_object()) request.options = options;

  auto text_member = [&message](const char* key) -> std::optional<std::string> {
    const Json value = message.value(key, Json());
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
  };

  if (name == "invoke") {
    request.op = BridgeOp::Invoke;
    auto command = text_member("cmd");
    if (!command) return make_unexpected(std::string("invoke needs a command name"));
    request.command = *command;
    // An absent args and an explicit null both read as null here and become {}; a list or a string
    // is refused.
    const Json args = message.value("args", Json());
    if (args.is_null()) {
      request.args = Json::object();
    } else if (args.is_object()) {
      request.args = args;
    } else {
      return make_unexpected("invalid args for command `" + request.command + "`: arguments must be an object");
    }
  } else if (name == "version") {
    request.op = BridgeOp::Version;
  } else if (name == "openFileDialog") {
    request.op = BridgeOp::OpenFileDialog;
  } else if (name == "message" || name == "confirm" || name == "openUrl") {
    request.op = name == "message" ? BridgeOp::Message : name == "confirm" ? BridgeOp::Confirm : BridgeOp::OpenUrl;
    auto body = text_member("text");
    if (!body) return make_unexpected(name + " needs a text");
    request.text = *body;
  } else {
    return make_unexpected("unknown bridge op " + name);
  }
  return request;
}

std::string bridge_success(std::string_view json_text) {
  return "{\"ok\":true,\"value\":" + std::string(json_text) + "}";
}

std::string bridge_failure(std::string_view envelope_json_text) {
  return "{\"ok\":false,\"error\":" + std::string(envelope_json_text) + "}";
}

std::string bridge_rejection(std::string_view text) { return bridge_failure(to_json_text(Json(std::string(text)))); }

// Success and Failure texts are already JSON and go in unquoted; a Rejection text is plain and has
// to be quoted first.
std::string bridge_envelope(const CommandReply& reply) {
  switch (reply.kind) {
    case ReplyKind::Success:
      return bridge_success(reply.text);
    case ReplyKind::Failure:
      return bridge_failure(reply.text);
    case ReplyKind::Rejection:
      return bridge_rejection(reply.text);
  }
  return bridge_rejection("unknown reply");
}

std::string event_script(std::string_view event, std::string_view payload_json) {
  // Both go in as JSON string literals, so no page-controlled text can end the
  // expression; the payload is parsed again on the page's side.
  return "window.__ZF_EVENT__ && window.__ZF_EVENT__(" + to_json_text(Json(std::string(event))) + "," +
         to_json_text(Json(std::string(payload_json))) + ");";
}

bool opener_scheme_allowed(std::string_view url) {
  static constexpr std::array<std::string_view, 4> kSchemes = {"http", "https", "mailto", "tel"};
  const std::string scheme = scheme_of(url);
  for (auto allowed : kSchemes) {
    if (scheme == allowed) return true;
  }
  return false;
}

NavigationChoice decide_navigation(const NavigationRequest& request, std::string_view page_origin) {
  const bool external_gesture = request.link_click && request.mouse_button == 1 && !request.alt && !request.meta &&
                                (request.new_window || request.ctrl || request.shift);
  if (external_gesture) {
    return opener_scheme_allowed(request.url) ? NavigationChoice::OpenExternally : NavigationChoice::Ignore;
  }
  // Tested before the origin, so that a new window is dropped even for a same-origin URL.
  if (request.new_window) return NavigationChoice::Ignore;
  const auto origin = origin_of(request.url);
  if (origin && *origin == page_origin) return NavigationChoice::Allow;
  return NavigationChoice::Ignore;
}

}  // namespace zf
