// Opening the window on Windows: the WebView2 window, linked into the program
// (desktop/src/window/webview2), with the program's routes, opener and the
// browser mode as its stand-in.
#include "desktop/src/app/window_loader.hpp"

#include <cstdlib>

#include "desktop/src/app/serve_front.hpp"
#include "desktop/src/lib/config.hpp"
#include "desktop/src/lib/system_opener.hpp"
#include "desktop/src/page/page_files.hpp"
#include "desktop/src/updater/install.hpp"
#include "desktop/src/window/webview2/webview_desktop.hpp"

namespace zf {
// The window is linked in, so it always runs: a missing runtime is answered
// inside (a message box, then the browser mode).
Expected<int, std::string> run_window_module(const WindowOptions& options) {
  updater::remove_leftover_update_files();
  DesktopHooks hooks;
  hooks.open_url = open_with_system_handler;
  hooks.run_browser_mode = [] { return run_browser_front(0, nullptr); };
  hooks.routes.content_security_policy = content_security_policy();
  hooks.routes.app_version = std::string(config::app_version());
  hooks.routes.open_url = open_with_system_handler;
  hooks.routes.early_library = options.early_library;
  hooks.routes.log_answers = std::getenv("ZF_LOG_ANSWERS") != nullptr;
  return run_windows_desktop(std::move(hooks));
}

}  // namespace zf
