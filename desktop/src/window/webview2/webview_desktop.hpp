#pragma once
// The program's start on Windows: one window per user session, and when the
// WebView2 runtime is missing or the window cannot be made, a message box
// that says so and the browser mode in its place.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "core/util/result.hpp"
#include "desktop/src/window/webview2/web_resource.hpp"
#include "desktop/src/window/webview2/webview_window.hpp"

namespace zf {

struct WindowOptions;

// Where the runtime can be downloaded.
inline constexpr std::string_view kRuntimeDownloadPage = "https://developer.microsoft.com/microsoft-edge/webview2/";

// What the start needs from the rest of the program; each has a default
// except `routes` and `run_browser_mode`.
struct DesktopHooks {
  // Hands a link to the default handler (open_with_system_handler).
  std::function<Expected<void, std::string>(const std::string& url)> open_url;
  // Shows a question with Yes and No; true for Yes (MessageBoxW).
  std::function<bool(const std::string& text)> ask;
  // Shows a failure (MessageBoxW with an OK button).
  std::function<void(const std::string& text)> tell;
  // Runs the browser mode in place of the window; its exit status.
  std::function<int()> run_browser_mode;
  // How long a start waits for a running instance that is not ready yet
  // (single_instance.hpp).
  std::chrono::milliseconds instance_wait = std::chrono::seconds(30);
  // The route table's settings for the window (it adds its dialogs).
  PageRoutesOptions routes;
  // Empty: WebView2Loader.dll beside the executable.
  std::filesystem::path loader_path;
  // Empty: %LOCALAPPDATA%\com.zenfold.desktop.
  std::filesystem::path data_dir;
};

// The offer that ends the question when the window cannot open (Yes starts
// the browser mode).
inline constexpr std::string_view kBrowserModeOffer = "要改用浏览器模式，在默认浏览器中打开禅叠馆吗？";

// The question shown when the window cannot open: what happened (with the
// error's code) and, without a runtime, the offer to open its download page,
// after which the browser mode follows; when the window could not be made or
// its web view failed again and again, the offer of the browser mode.
std::string window_failure_question(const WindowFailure& failure);

// The window's configuration from the compiled-in constants, on a start-up
// thread with an 8 MiB stack. Fails when no data folder can be named.
Expected<WebViewWindowConfig, std::string> build_window_config(const DesktopHooks& hooks);

// Hands the start to the running instance of the session, a window (brought
// to the front) or a browser mode (which opens a new page), and answers 0
// (1 when it could not show itself); or runs the window until it closes (0).
// 101 with a message box when the configuration cannot be built. When the
// window cannot open: without a runtime, the browser mode's status after the
// message box; else the browser mode's status when the user takes the offer,
// 1 when not (the claim is given up before the browser mode claims it anew).
int run_windows_desktop(DesktopHooks hooks);

}  // namespace zf
