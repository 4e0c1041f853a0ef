#pragma once
// How the browser mode hands a one-time address to the browser without
// putting it on a command line, where every user of the machine can read it
// (/proc/*/cmdline): it writes a small owner-only page into the private
// folder (private_file.hpp) that forwards to the address, and opens that
// file instead. A browser confined to a sandbox (Snap, Flatpak) cannot read
// the folder; for it the address goes on the command line, with a code that
// expires soon (BrowserAccess::limit_code).
#include <filesystem>
#include <string>
#include <string_view>

#include "core/util/result.hpp"

namespace zf {

// The forwarding page's file names begin with this.
inline constexpr std::string_view kLaunchPagePrefix = "open-";

// The page's text. For a one-time address ("…/#code=CODE") it posts the code
// in a form to the server's POST /v1/session/open at once (script, and a
// button for a browser without script), so that the code is never in an
// address the browser keeps; any other address it replaces itself with
// (script and a refresh) and shows a link to it.
std::string launch_page_text(std::string_view address);

// "file://" and the absolute path, each byte outside the unreserved set and
// "/" percent-encoded (on Windows "file:///C:/...").
std::string file_url_of(const std::filesystem::path& path);

// Writes a new forwarding page for `address` into `folder` (owner-only, a
// fresh random name beginning with kLaunchPagePrefix) and returns its path.
Expected<std::filesystem::path, std::string> write_launch_page(const std::filesystem::path& folder,
                                                               std::string_view address);

// Removes every forwarding page (kLaunchPagePrefix…".html") in `folder`; for
// a start that serves, after an instance that ended without tidying up.
void remove_leftover_launch_pages(const std::filesystem::path& folder);

// True when the desktop entry at `entry_path` with the text `entry_text`
// starts a confined browser: one installed by Snap or Flatpak (its entry
// lies in their export folders or its Exec line runs their launchers).
bool desktop_entry_is_confined(const std::filesystem::path& entry_path, std::string_view entry_text);

// Whether the user's default browser can read files of the private folder:
// false only when it is known to be confined (Linux: the entry named by
// "xdg-settings get default-web-browser"); true on Windows.
bool default_browser_reads_private_files();

}  // namespace zf
