/*
 * Builds the JavaScript that gives the page its bridge object, by filling two placeholders in a
 * fixed template. In the script, each request goes through call(), which posts one JSON text and
 * reads the envelope from the message of the rejected promise. Native events enter through
 * deliver(), which hands the parsed payload to the handlers that listen() stored under the event's
 * name. Handlers run over a copy of their list, so one that removes itself does not make the next
 * one be skipped, and an error thrown by one is raised later without stopping the rest.
 */
#include "desktop/src/shell/bridge_script.hpp"

#include "core/util/json.hpp"

namespace zf {
namespace {

// Placeholders: __ORIGIN__ (a JSON string), __REPLACE_DIALOGS__ (true/false).
constexpr std::string_view kTemplate = R"JS(
// window.__ZF_BRIDGE__ — the page's way to the native side of the window.
//
//   invoke(cmd, args = {}) -> Promise<result>
//       Runs a command. args is JSON-normalised. Rejects with the command's
//       error value: a {code, detail} object when the command failed, or a
//       plain string for undecodable arguments and for "Command NAME not found".
//   listen(event, handler) -> unlisten()
//       handler({event, payload}) for every native event of that name, in the
//       order sent. unlisten() removes it (calling it again does nothing).
//   version() -> Promise<string>             the application version
//   openFileDialog({title, multiple, filters: [{name, extensions}]})
//       -> Promise<string[] | null>           null when cancelled
//   message(text, {kind, title}) -> Promise<void>
//   confirm(text, {kind, title}) -> Promise<boolean>
//   openUrl(url) -> Promise<void>             http:, https:, mailto:, tel: only
//
// window.alert and window.confirm are replaced by message and confirm (the
// replaced confirm returns a Promise<boolean>) unless the window runs under
// automation.
(function () {
  "use strict";
  var ORIGIN = __ORIGIN__;
  if (window.top !== window || location.protocol + "//" + location.host !== ORIGIN) return;
  if (Object.prototype.hasOwnProperty.call(window, "__ZF_BRIDGE__")) return;
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zf;
  if (!handler) return;
  var post = handler.postMessage.bind(handler);
  var parse = JSON.parse;
  var stringify = JSON.stringify;

  function call(message) {
    var text;
    try {
      text = stringify(message);
    } catch (error) {
      return Promise.reject(String(error && error.message ? error.message : error));
    }
    // Every answer arrives as the message of a rejection (see BRIDGE.md);
    // a rejection whose message is no envelope is the shell refusing the call.
    return post(text).then(function () {
      throw "the window gave no answer";
    }, function (reason) {
      var envelope;
      try {
        envelope = parse(reason && reason.message);
      } catch (error) {
        throw reason;
      }
      if (!envelope || typeof envelope !== "object" || typeof envelope.ok !== "boolean") throw reason;
      if (envelope.ok) return envelope.value;
      throw envelope.error;
    });
  }

  function normalise(args) {
    if (args === undefined || args === null) return {};
    return parse(stringify(args));
  }

  var listeners = new Map();

  function listen(event, fn) {
    if (typeof fn !== "function") throw new TypeError("listen needs a handler function");
    var name = String(event);
    var entry = { fn: fn };
    if (!listeners.has(name)) listeners.set(name, []);
    listeners.get(name).push(entry);
    return function unlisten() {
      var list = listeners.get(name);
      if (!list) return;
      var index = list.indexOf(entry);
      if (index >= 0) list.splice(index, 1);
    };
  }

  function deliver(name, payloadText) {
    var list = listeners.get(name);
    if (!list || list.length === 0) return;
    var payload;
    try {
      payload = parse(payloadText);
    } catch (error) {
      payload = null;
    }
    list.slice().forEach(function (entry) {
      try {
        entry.fn({ event: name, payload: payload });
      } catch (error) {
        setTimeout(function () { throw error; });
      }
    });
  }

  var bridge = Object.freeze({
    invoke: function (cmd, args) {
      var normalised;
      try {
        normalised = normalise(args);
      } catch (error) {
        return Promise.reject(String(error && error.message ? error.message : error));
      }
      return call({ op: "invoke", cmd: String(cmd), args: normalised });
    },
    listen: listen,
    version: function () { return call({ op: "version" }); },
    openFileDialog: function (options) { return call({ op: "openFileDialog", options: normalise(options) }); },
    message: function (text, options) {
      return call({ op: "message", text: String(text), options: normalise(options) }).then(function () {});
    },
    confirm: function (text, options) {
      return call({ op: "confirm", text: String(text), options: normalise(options) });
    },
    openUrl: function (url) { return call({ op: "openUrl", text: String(url) }).then(function () {}); },
  });

  Object.defineProperty(window, "__ZF_BRIDGE__", { value: bridge, enumerable: true });
  Object.defineProperty(window, "__ZF_EVENT__", { value: deliver, enumerable: false });

  if (__REPLACE_DIALOGS__) {
    window.alert = function (text) {
      bridge.message(text === undefined ? "" : String(text));
    };
    window.confirm = function (text) {
      return bridge.confirm(text === undefined ? "" : String(text));
    };
  }
})();
)JS";

// Replaces each occurrence of `from` in place. `from` must not be empty, since an empty text is
// found at any position and the loop would not end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search goes on after the inserted text, so a replacement that itself contains `from` is
  // not expanded again. Replacing "a" by "aa" in "ba" gives "baa" and stops.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string bridge_script(std::string_view page_origin, bool replace_dialogs) {
  // Works on a copy, because the template is a constant and both placeholders are replaced in
  // place.
  std::string script(kTemplate);
  replace_all(script, "__ORIGIN__", to_json_text(Json(std::string(page_origin))));
  // Inserted bare, as a JavaScript boolean inside an if. With false the branch stays in the script
  // but does not run, and the page keeps the web view's own alert and confirm.
  replace_all(script, "__REPLACE_DIALOGS__", replace_dialogs ? "true" : "false");
  return script;
}

}  // namespace zf
