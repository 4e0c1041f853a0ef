#pragma once
// The program's start on Windows: one window per user session, and when the
// WebView2 runtime is missing or the window cannot be made, a message box
// that says so and the browser mode in its place.
#include <filesystem>
#include <functional>
#include <string>

#include "core/util/result.hpp"
#include "desktop/src/window/common/web_resource.hpp"
#include "desktop/src/window/webview2/webview_window.hpp"

namespace zf {

struct ShellOptions;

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
  // Asked when no window runs: true when a running browser mode took over
  // this start (it opened a new page), which then ends.
  std::function<bool()> hand_to_running_instance;
  // The route table's settings for the window (it adds its dialogs).
  AppRoutesOptions routes;
  // Empty: WebView2Loader.dll beside the executable.
  std::filesystem::path loader_path;
  // Empty: %LOCALAPPDATA%\com.zenfold.desktop.
  std::filesystem::path data_dir;
};

// The question shown when the window cannot open: what happened, the offer
// to open the runtime's download page, and that the browser mode follows.
std::string window_failure_question(const WindowFailure& failure);

// The window's configuration from the compiled-in constants, on a start-up
// thread with an 8 MiB stack. Fails when no data folder can be named.
Expected<WebViewWindowConfig, std::string> build_window_config(const DesktopHooks& hooks);

// Brings a running window to the front and answers 0, or hands the start to
// a running browser mode (0), or runs the window until it closes (0). 101 with a message box when the configuration cannot
// be built; the browser mode's status after the message box when the window
// cannot open.
int run_windows_desktop(DesktopHooks hooks);

}  // namespace zf
