#pragma once
// The Windows window: a Win32 window hosting a WebView2 web view that shows
// the embedded page on the virtual host of web_resource.hpp. Every request of
// the page (its files, the cover pictures, the program's routes) is answered
// by the window itself through the web view's resource handler; nothing of
// the page leaves the process.
#include <filesystem>
#include <functional>
#include <string>

#include "core/util/result.hpp"
#include "desktop/src/page_routes/page_routes.hpp"
#include "desktop/src/window/webview2/web_resource.hpp"

namespace zf {

class InstanceClaim;

// The class of the main window (the updater closes it by this name).
inline constexpr const wchar_t* kMainWindowClass = L"ZenfoldMainWindow";

struct WebViewWindowConfig {
  std::string title;
  // Logical pixels, scaled for the monitor's DPI.
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  std::string content_security_policy;
  // The web view's data folder (its storage: the page's settings) and the
  // remembered placement: %LOCALAPPDATA%\com.zenfold.desktop.
  std::filesystem::path data_dir;
  // WebView2Loader.dll (beside the executable in the installed program).
  std::filesystem::path loader_path;
  std::string start_url;
  bool developer_tools = false;
  // Hands a link to the default handler.
  std::function<Expected<void, std::string>(const std::string& url)> open_url;
  // The route table's settings (the security policy, the version, the
  // opener, the early library answer); the window adds its dialogs.
  PageRoutesOptions routes;
  // The session's instance (single_instance.hpp), if held: while the window
  // exists, a later start's request brings it to the front.
  InstanceClaim* instance = nullptr;
};

enum class WindowFailureKind {
  // No WebView2 runtime (or no loader): the browser mode can stand in.
  NoRuntime,
  // The window or the web view could not be created (after the retries).
  NotCreated,
  // The web view's processes failed again and again.
  Unstable,
};

struct WindowFailure {
  WindowFailureKind kind;
  std::string detail;
};

// Creates the window, loads the page and runs the message loop on the calling
// thread until the window closes. Fails before the loop when the loader or
// the runtime is missing or the window cannot be made, and ends the loop with
// a failure when the web view cannot be created.
Expected<void, WindowFailure> run_webview_window(const WebViewWindowConfig& config);

}  // namespace zf
