#include "desktop/src/window/webview2/native_dialogs.hpp"

#include "core/util/wide_text.hpp"
#include "desktop/src/lib/file_dialog.hpp"

namespace zf {
namespace {

std::string member_text(const Json& options, const char* key) {
  if (!options.is_object()) return {};
  const auto found = options.find(key);
  return found != options.end() && found->is_string() ? found->get<std::string>() : std::string();
}

UINT icon_for(const Json& options, UINT fallback) {
  const std::string kind = member_text(options, "kind");
  if (kind == "warning") return MB_ICONWARNING;
  if (kind == "error") return MB_ICONERROR;
  if (kind == "info") return MB_ICONINFORMATION;
  return fallback;
}

}  // namespace

void show_shell_dialog(HWND owner, const std::string& window_title, std::string_view op, const Json& options,
                       const std::function<void(std::string json)>& respond) {
  if (op == "open_file_dialog") {
    // A dialog that cannot be shown answers as a cancelled one: the window
    // has no other way to choose files.
    respond(file_dialog_answer_json(show_open_file_dialog(owner, file_dialog_request(options))));
    return;
  }
  if (op == "message" || op == "confirm") {
    const bool confirm = op == "confirm";
    const std::string title = member_text(options, "title");
    const std::wstring text = widen(member_text(options, "text"));
    const std::wstring caption = widen(title.empty() ? window_title : title);
    const UINT flags = (confirm ? MB_OKCANCEL : MB_OK) | icon_for(options, confirm ? MB_ICONQUESTION : MB_ICONINFORMATION);
    const int chosen = ::MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
    respond(confirm ? (chosen == IDOK ? "true" : "false") : "null");
    return;
  }
  respond("null");
}

}  // namespace zf
