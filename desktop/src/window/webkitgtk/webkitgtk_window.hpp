#pragma once
// The Linux window: GTK 3 with WebKitGTK. The only module that touches GTK,
// WebKit or JavaScriptCore, and only on the UI thread (the thread that calls
// run_webkitgtk_window).
#include <memory>
#include <string>

#include "core/util/result.hpp"
#include "desktop/src/window/shared/window_config.hpp"

namespace zf {

// Creates the window "main" as configured, loads the page and runs the event
// loop until the window closes. The page's requests to its own origin (the
// "zf" scheme) are answered through the shared routes (HOSTS.md): commands on
// the command lanes, answers handed back to the UI thread in the order they
// were produced; the dialogs run on the UI thread. Fails with a description when GTK
// or the web view cannot start (for example without a display). With
// `early_library`, the page's first library request takes its answer.
Expected<void, std::string> run_webkitgtk_window(const WindowConfig& config, std::shared_ptr<EarlyCommand> early_library = nullptr);

// The program's window entry: builds the configuration on the 8 MiB start-up
// thread (status 101 with one line on standard error when that fails), runs
// the window ("Zenfold 桌面端启动失败: …" on standard error and status 1 when it
// cannot start) and returns 0 once the window has closed.
int run_desktop(const WindowOptions& options);

}  // namespace zf
