#include <windows.h>
#include <shobjidl.h>

#include <utility>
#include <vector>

#include "core/util/wide_text.hpp"
#include "desktop/src/lib/file_dialog.hpp"

namespace zf {
namespace {

// Releases a COM interface when it goes out of scope.
template <typename Interface>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (pointer_) pointer_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  Interface** put() { return &pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  Interface* pointer_ = nullptr;
};

FileDialogAnswer unavailable(std::string reason) {
  return FileDialogAnswer{FileDialogOutcome::Unavailable, {}, std::move(reason)};
}

// The file types as the dialog takes them: a name and "*.json;*.csv".
std::vector<std::pair<std::wstring, std::wstring>> file_types(const FileDialogRequest& request) {
  std::vector<std::pair<std::wstring, std::wstring>> types;
  for (const auto& filter : request.filters) {
    std::wstring pattern;
    for (const auto& extension : filter.extensions) {
      if (!pattern.empty()) pattern += L';';
      pattern += L"*." + widen(extension);
    }
    types.emplace_back(widen(filter.name), std::move(pattern));
  }
  return types;
}

}  // namespace

FileDialogAnswer show_open_file_dialog(void* owner, const FileDialogRequest& request) {
  ComRef<IFileOpenDialog> dialog;
  const HRESULT created = ::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                             reinterpret_cast<void**>(dialog.put()));
  if (FAILED(created) || !dialog) return unavailable("无法创建文件对话框：" + windows_error_text(static_cast<DWORD>(created)));
  FILEOPENDIALOGOPTIONS flags = 0;
  dialog->GetOptions(&flags);
  flags |= FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST;
  if (request.multiple) flags |= FOS_ALLOWMULTISELECT;
  if (request.directory) flags |= FOS_PICKFOLDERS;
  dialog->SetOptions(flags);
  const std::wstring title = widen(request.title.empty() ? std::string("选择文件") : request.title);
  dialog->SetTitle(title.c_str());
  const auto types = file_types(request);
  std::vector<COMDLG_FILTERSPEC> specs;
  for (const auto& [name, pattern] : types) specs.push_back({name.c_str(), pattern.c_str()});
  if (!specs.empty()) dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());

  const HRESULT shown = dialog->Show(static_cast<HWND>(owner));
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return {};
  if (FAILED(shown)) return unavailable("文件对话框打不开：" + windows_error_text(static_cast<DWORD>(shown)));

  ComRef<IShellItemArray> items;
  if (FAILED(dialog->GetResults(items.put())) || !items) return {};
  DWORD count = 0;
  items->GetCount(&count);
  FileDialogAnswer answer;
  for (DWORD index = 0; index < count; ++index) {
    ComRef<IShellItem> item;
    LPWSTR path = nullptr;
    if (SUCCEEDED(items->GetItemAt(index, item.put())) && item &&
        SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      answer.paths.push_back(narrow(path));
      ::CoTaskMemFree(path);
    }
  }
  answer.outcome = answer.paths.empty() ? FileDialogOutcome::Cancelled : FileDialogOutcome::Chosen;
  return answer;
}

}  // namespace zf
