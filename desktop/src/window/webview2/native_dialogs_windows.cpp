#include "desktop/src/window/webview2/native_dialogs.hpp"

#include <shobjidl.h>

#include <vector>

#include "core/util/wide_text.hpp"
#include "desktop/src/window/webview2/com_callback.hpp"

namespace zf {
namespace {

std::string member_text(const Json& options, const char* key) {
  if (!options.is_object()) return {};
  const auto found = options.find(key);
  return found != options.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The chosen paths as a JSON array, or "null" when the user cancelled.
std::string open_files(HWND owner, const Json& options) {
  com::Ref<IFileOpenDialog> dialog;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(dialog.put()))) ||
      !dialog) {
    return "null";
  }
  FILEOPENDIALOGOPTIONS flags = 0;
  dialog->GetOptions(&flags);
  flags |= FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST;
  const bool multiple = options.is_object() && options.value("multiple", false) == true;
  if (multiple) flags |= FOS_ALLOWMULTISELECT;
  dialog->SetOptions(flags);
  const std::string title = member_text(options, "title");
  const std::wstring wide_title = widen(title.empty() ? std::string("选择文件") : title);
  dialog->SetTitle(wide_title.c_str());
  const auto filters = file_type_filters(options.is_object() ? options.value("filters", Json::array()) : Json::array());
  std::vector<COMDLG_FILTERSPEC> specs;
  for (const auto& [name, pattern] : filters) specs.push_back({name.c_str(), pattern.c_str()});
  if (!specs.empty()) dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
  if (FAILED(dialog->Show(owner))) return "null";  // cancelled (or no dialog could be shown)

  com::Ref<IShellItemArray> items;
  if (FAILED(dialog->GetResults(items.put())) || !items) return "null";
  DWORD count = 0;
  items->GetCount(&count);
  Json paths = Json::array();
  for (DWORD index = 0; index < count; ++index) {
    com::Ref<IShellItem> item;
    LPWSTR path = nullptr;
    if (SUCCEEDED(items->GetItemAt(index, item.put())) && item && SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      paths.push_back(com::take_text(path));
    }
  }
  return to_json_text(paths);
}

UINT icon_for(const Json& options, UINT fallback) {
  const std::string kind = member_text(options, "kind");
  if (kind == "warning") return MB_ICONWARNING;
  if (kind == "error") return MB_ICONERROR;
  if (kind == "info") return MB_ICONINFORMATION;
  return fallback;
}

}  // namespace

std::vector<std::pair<std::wstring, std::wstring>> file_type_filters(const Json& filters) {
  std::vector<std::pair<std::wstring, std::wstring>> types;
  if (!filters.is_array()) return types;
  for (const auto& filter : filters) {
    if (!filter.is_object()) continue;
    std::wstring pattern;
    const Json extensions = filter.value("extensions", Json::array());
    if (!extensions.is_array()) continue;
    for (const auto& extension : extensions) {
      if (!extension.is_string() || extension.get<std::string>().empty()) continue;
      // A pattern list separates with ";", which a name cannot then hold.
      std::wstring text = widen(extension.get<std::string>());
      if (text.find(L';') != std::wstring::npos) continue;
      if (!pattern.empty()) pattern += L';';
      pattern += L"*." + text;
    }
    if (pattern.empty()) continue;
    types.emplace_back(widen(member_text(filter, "name")), pattern);
  }
  return types;
}

void show_shell_dialog(HWND owner, const std::string& window_title, std::string_view op, const Json& options,
                       const std::function<void(std::string json)>& respond) {
  if (op == "open_file_dialog") {
    respond(open_files(owner, options));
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
