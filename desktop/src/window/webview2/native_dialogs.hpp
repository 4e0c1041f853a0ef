#pragma once
// The window's native dialogs for the page's shell operations (HOSTS.md):
// "open_file_dialog" (IFileOpenDialog, desktop/src/lib/file_dialog.hpp), "message" and "confirm"
// (MessageBoxW). Modal to the window; run on its thread.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "core/util/json.hpp"

namespace zf {

// Shows the dialog of `op` with the page's `options` and answers `respond`
// with the JSON text of the outcome once it is closed: the chosen paths (an
// array) or null for the file dialog, null for a message, true or false for
// a confirmation. An unknown `op` answers null at once.
void show_shell_dialog(HWND owner, const std::string& window_title, std::string_view op, const Json& options,
                       const std::function<void(std::string json)>& respond);

}  // namespace zf
