#include "desktop/src/window/shared/window_script.hpp"

#include "core/util/json.hpp"

namespace zf {
namespace {

// Placeholders: __ORIGIN__ (a JSON string), __REPLACE_DIALOGS__ (true/false).
constexpr std::string_view kTemplate = R"JS(
(function () {
  "use strict";
  var ORIGIN = __ORIGIN__;
  if (window.top !== window || location.protocol + "//" + location.host !== ORIGIN) return;
  if (Object.prototype.hasOwnProperty.call(window, "__ZF_HOST__")) return;
  Object.defineProperty(window, "__ZF_HOST__", { value: "window", enumerable: true });
  if (!__REPLACE_DIALOGS__) return;
  var fetch = window.fetch.bind(window);
  function shell(op, text) {
    return fetch("/v1/shell/" + op, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ text: text === undefined ? "" : String(text) }),
    }).then(function (response) { return response.json(); });
  }
  window.alert = function (text) {
    shell("message", text).catch(function () {});
  };
  window.confirm = function (text) {
    return shell("confirm", text).then(function (answer) { return answer === true; }, function () { return false; });
  };
})();
)JS";

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string window_script(std::string_view page_origin, bool replace_dialogs) {
  std::string script(kTemplate);
  replace_all(script, "__ORIGIN__", to_json_text(Json(std::string(page_origin))));
  replace_all(script, "__REPLACE_DIALOGS__", replace_dialogs ? "true" : "false");
  return script;
}

}  // namespace zf
