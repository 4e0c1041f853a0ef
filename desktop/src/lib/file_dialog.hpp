#pragma once
// The open-file dialog the page asks for (the shell operation
// "open_file_dialog", desktop/src/page_routes/HOSTS.md): what the page's options
// ask for, and what the user chose. The dialogs themselves are per system:
// the windows show their own, the browser mode the system's
// (desktop/src/server/system_file_dialog.hpp); on Windows both are the
// IFileOpenDialog below.
#include <string>
#include <vector>

#include "core/util/json.hpp"

namespace zf {

// One entry of the dialog's file-type list: a name and extensions without
// their dot ("json").
struct FileTypeFilter {
  std::string name;
  std::vector<std::string> extensions;
};

struct FileDialogRequest {
  std::string title;  // empty: the dialog's own title
  bool multiple = false;
  std::vector<FileTypeFilter> filters;
  // Choose a folder instead of files (filters do not apply).
  bool directory = false;
};

// The page's options object read leniently: members of the wrong type count
// as absent; a filter without a usable extension is left out, and so are
// extensions that are empty or hold a ';', '*' or '/' (they could not be
// written as a pattern).
FileDialogRequest file_dialog_request(const Json& options);

enum class FileDialogOutcome {
  Chosen,       // `paths` holds at least one absolute path
  Cancelled,    // the user closed the dialog without choosing
  Unavailable,  // no dialog could be shown here; `reason` says why
};

struct FileDialogAnswer {
  FileDialogOutcome outcome = FileDialogOutcome::Cancelled;
  std::vector<std::string> paths;  // UTF-8
  std::string reason;
};

// The answer as the operation's JSON text: the array of paths, or null (a
// cancelled dialog, and in a window also one that could not be shown).
std::string file_dialog_answer_json(const FileDialogAnswer& answer);

// Windows only (file_dialog_windows.cpp): shows IFileOpenDialog, modal to
// `owner` (an HWND; null for none), on the calling thread, which must have
// COM initialised as a single-threaded apartment. Blocks until the dialog is
// closed.
FileDialogAnswer show_open_file_dialog(void* owner, const FileDialogRequest& request);

}  // namespace zf
