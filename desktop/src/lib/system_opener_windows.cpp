#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <fmt/format.h>

#include "core/util/wide_text.hpp"
#include "desktop/src/lib/system_opener.hpp"

namespace zf {

Expected<void, std::string> open_with_system_handler(const std::string& url) {
  // The shell needs COM on the calling thread for some handlers; a thread
  // that has it already keeps its own settings.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::wstring target = widen(url);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = target.c_str();
  info.nShow = SW_SHOWNORMAL;
  const bool opened = ::ShellExecuteExW(&info);
  const DWORD error = opened ? ERROR_SUCCESS : ::GetLastError();
  if (SUCCEEDED(com)) ::CoUninitialize();
  if (!opened) return make_unexpected(fmt::format("无法打开链接：{}", windows_error_text(error)));
  return {};
}

}  // namespace zf
