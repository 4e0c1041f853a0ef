#pragma once
// The system's open-file dialog for the browser mode, which has no window of
// its own to show one (the shell operation "open_file_dialog", HOSTS.md).
// One implementation per system:
//   - Linux: the desktop portal's file chooser on the session bus
//     (portal_file_chooser.hpp), where a portal runs or the bus can start
//     one;
//   - Windows: IFileOpenDialog (desktop/src/lib/file_dialog.hpp) on a thread
//     of its own.
#include <functional>

#include "desktop/src/lib/file_dialog.hpp"

namespace zf {

// Shows the dialog and blocks the calling thread until the user has closed
// it. `caller_gone`, when set, is asked about once a second where the dialog
// can be closed from here (the portal): once it answers true the dialog is
// closed and the answer is Cancelled. Unavailable, with the reason, when
// there is no dialog to show.
FileDialogAnswer choose_files_with_system_dialog(const FileDialogRequest& request,
                                                 const std::function<bool()>& caller_gone);

}  // namespace zf
