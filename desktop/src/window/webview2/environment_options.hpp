#pragma once
// The options the window creates its WebView2 environment with: the
// runtime's own texts (its menus, dialogs and error pages) in Chinese, as the
// page is, whatever the system's language. WebView2.h leaves the options
// object to the program (the SDK's helper header needs WRL).
#include <windows.h>

#include <string>

#include "WebView2.h"
#include "desktop/src/window/webview2/com_callback.hpp"

namespace zf {

inline constexpr const wchar_t* kWebViewLanguage = L"zh-CN";

// A new options object with `language`; the other options keep the
// runtime's defaults. Its methods may be called from any thread.
com::Ref<ICoreWebView2EnvironmentOptions> make_environment_options(std::wstring language);

}  // namespace zf
