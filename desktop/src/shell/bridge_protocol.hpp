#pragma once
// The wire format between the injected bridge script and the window (see
// BRIDGE.md), and the window's navigation rule. Plain C++ so it is tested
// without a display.
#include <optional>
#include <string>
#include <string_view>

#include "core/util/json.hpp"
#include "core/util/result.hpp"
#include "desktop/src/lib/dispatcher.hpp"

namespace zf {

enum class BridgeOp { Invoke, Version, OpenFileDialog, Message, Confirm, OpenUrl };

struct BridgeRequest {
  BridgeOp op;
  std::string command;  // Invoke: the command name
  Json args;            // Invoke: the argument object
  Json options;         // the dialogs' options object (may be empty)
  std::string text;     // Message/Confirm: the text; OpenUrl: the URL
};

// Parses one posted message. Fails with a plain text for a message that is
// not a JSON object with a known "op" and the members that op needs.
Expected<BridgeRequest, std::string> parse_bridge_message(std::string_view text);

// {"ok":true,"value":<json text>}, with the value text inserted as it is.
std::string bridge_success(std::string_view json_text);
// {"ok":false,"error":<json text>} for a CommandError envelope's text.
std::string bridge_failure(std::string_view envelope_json_text);
// {"ok":false,"error":"<text>"} for a plain rejection text.
std::string bridge_rejection(std::string_view text);
// The envelope for a dispatcher reply.
std::string bridge_envelope(const CommandReply& reply);

// The script that delivers one event to the page's listeners.
std::string event_script(std::string_view event, std::string_view payload_json);

struct NavigationRequest {
  std::string url;
  bool new_window = false;     // target "_blank", base target, window.open
  bool link_click = false;     // started by clicking a link
  unsigned mouse_button = 0;   // 1 is the primary button; 0 when none (keyboard)
  bool ctrl = false, shift = false, alt = false, meta = false;
};

enum class NavigationChoice {
  Allow,            // stays in the window: same origin, same window
  OpenExternally,   // handed to the default handler, not shown in the window
  Ignore,           // dropped
};

// Same-origin navigation of the window itself is allowed. A primary-button
// link click without Alt or Meta that opens a new window or is made with Ctrl
// or Shift, to an http:, https:, mailto: or tel: link, opens externally.
// Everything else (other origins, dropped files, new windows) is ignored.
NavigationChoice decide_navigation(const NavigationRequest& request, std::string_view page_origin);

// True for the schemes the opener hands to the default handler.
bool opener_scheme_allowed(std::string_view url);

}  // namespace zf
