#include "desktop/src/window/webview2/webview2_loader.hpp"

#include <fmt/format.h>

#include "core/util/wide_text.hpp"
#include "desktop/src/window/webview2/com_callback.hpp"

namespace zf {

std::string com::take_text(LPWSTR text) {
  if (!text) return {};
  std::string value = narrow(text);
  ::CoTaskMemFree(text);
  return value;
}

std::string hresult_text(HRESULT result) {
  return fmt::format("0x{:08X}: {}", static_cast<unsigned long>(result), windows_error_text(static_cast<DWORD>(result)));
}

std::filesystem::path loader_beside_executable() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return kWebView2LoaderFileName;
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  return std::filesystem::path(buffer).parent_path() / kWebView2LoaderFileName;
}

Expected<WebView2Loader, std::string> load_webview2_loader(const std::filesystem::path& path) {
  // Every later load of the process, the loader's own and those of the
  // libraries it loads, searches only the program's folder and System32:
  // never the current folder or PATH, where a planted DLL could wait.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  // The loader itself by its absolute path; its own dependencies from its
  // folder and System32.
  HMODULE module = ::LoadLibraryExW(std::filesystem::absolute(path).c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) {
    return make_unexpected(
        fmt::format("无法加载 {}：{}", narrow(path.filename().wstring()), windows_error_text(::GetLastError())));
  }
  WebView2Loader loader;
  loader.module = module;
  loader.create_environment = reinterpret_cast<WebView2Loader::CreateEnvironment>(
      reinterpret_cast<void*>(::GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions")));
  loader.available_version = reinterpret_cast<WebView2Loader::AvailableVersion>(
      reinterpret_cast<void*>(::GetProcAddress(module, "GetAvailableCoreWebView2BrowserVersionString")));
  if (!loader.create_environment || !loader.available_version) {
    ::FreeLibrary(module);
    return make_unexpected(fmt::format("{} 缺少所需的入口", narrow(path.filename().wstring())));
  }
  return loader;
}

Expected<std::string, std::string> installed_runtime_version(const WebView2Loader& loader) {
  LPWSTR version = nullptr;
  const HRESULT result = loader.available_version(nullptr, &version);
  std::string text = com::take_text(version);
  if (FAILED(result)) return make_unexpected("没有找到 WebView2 运行时（" + hresult_text(result) + "）");
  if (text.empty()) return make_unexpected(std::string("没有安装 WebView2 运行时"));
  return text;
}

}  // namespace zf
