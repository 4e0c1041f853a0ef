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

// Placeholder: __TEXT__ (a JSON string).
constexpr std::string_view kNoticeTemplate = R"JS(
(function () {
  "use strict";
  var notice = document.createElement("div");
  notice.setAttribute("role", "status");
  notice.textContent = __TEXT__;
  notice.style.cssText = "position:fixed;left:50%;bottom:24px;transform:translateX(-50%);z-index:2147483647;" +
    "padding:8px 16px;border-radius:6px;background:var(--zf-panel,#2a2a2a);color:var(--zf-ink,#f2f2f2);" +
    "border:1px solid var(--zf-line,#444);font-size:14px;box-shadow:0 4px 16px rgba(0,0,0,.25)";
  (document.body || document.documentElement).appendChild(notice);
  setTimeout(function () { notice.remove(); }, 6000);
})();
)JS";

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string window_notice_script(std::string_view text) {
  std::string script(kNoticeTemplate);
  replace_all(script, "__TEXT__", to_json_text(Json(std::string(text))));
  return script;
}

std::string window_script(std::string_view page_origin, bool replace_dialogs) {
  std::string script(kTemplate);
  replace_all(script, "__ORIGIN__", to_json_text(Json(std::string(page_origin))));
  replace_all(script, "__REPLACE_DIALOGS__", replace_dialogs ? "true" : "false");
  return script;
}

}  // namespace zf
