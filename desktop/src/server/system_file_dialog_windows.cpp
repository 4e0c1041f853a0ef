#include <windows.h>
#include <objbase.h>

#include <thread>

#include "desktop/src/server/system_file_dialog.hpp"

namespace zf {

FileDialogAnswer choose_files_with_system_dialog(const FileDialogRequest& request, const std::function<bool()>&) {
  // The dialog needs a single-threaded apartment, which the server's request
  // threads are not: it runs on a thread of its own, which ends with it.
  FileDialogAnswer answer;
  std::thread dialog([&request, &answer] {
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (FAILED(com)) {
      answer = FileDialogAnswer{FileDialogOutcome::Unavailable, {}, "无法为文件对话框准备 COM"};
      return;
    }
    // An owner of its own, hidden and above other windows, so that the
    // dialog does not open behind the browser that asked for it.
    HWND owner = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                   nullptr, ::GetModuleHandleW(nullptr), nullptr);
    answer = show_open_file_dialog(owner, request);
    if (owner != nullptr) ::DestroyWindow(owner);
    ::CoUninitialize();
  });
  dialog.join();
  return answer;
}

}  // namespace zf
