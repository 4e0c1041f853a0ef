#pragma once
// The WebView2 loader, WebView2Loader.dll, loaded at run time from beside the
// executable (the installer puts it there); nothing of it is linked. The
// loader finds the installed WebView2 runtime and starts its browser
// processes.
#include <windows.h>

#include <filesystem>
#include <string>

#include "WebView2.h"
#include "core/util/result.hpp"

namespace zf {

inline constexpr const wchar_t* kWebView2LoaderFileName = L"WebView2Loader.dll";

struct WebView2Loader {
  using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, PCWSTR user_data_folder,
                                                     ICoreWebView2EnvironmentOptions* options,
                                                     ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
  using AvailableVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, LPWSTR* version);

  HMODULE module = nullptr;
  CreateEnvironment create_environment = nullptr;
  AvailableVersion available_version = nullptr;
};

// The loader beside the running executable.
std::filesystem::path loader_beside_executable();

// Restricts the process's DLL search to the program's folder and System32
// (SetDefaultDllDirectories), then loads the DLL at `path` (only that file:
// no search of other folders) and takes its two entries. Fails with a readable text when the file is missing
// or lacks them. The module stays loaded for the life of the process.
Expected<WebView2Loader, std::string> load_webview2_loader(const std::filesystem::path& path);

// The version of the installed WebView2 runtime ("120.0.2210.91"); fails with
// a readable text when none is installed.
Expected<std::string, std::string> installed_runtime_version(const WebView2Loader& loader);

// The text of an HRESULT ("0x80070002: The system cannot find the file ...").
std::string hresult_text(HRESULT result);

}  // namespace zf
