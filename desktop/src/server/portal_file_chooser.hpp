#pragma once
// The desktop portal's file chooser (org.freedesktop.portal.FileChooser,
// method OpenFile) over D-Bus, through GIO's GDBus: the open-file dialog of
// the user's desktop for a program without a window of its own. The call
// answers at once with a Request object; the choice arrives later as that
// object's Response signal, with file:// URIs.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/src/lib/file_dialog.hpp"

namespace zf {

// The well-known name and object of the portal.
inline constexpr const char* kPortalBusName = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalObjectPath = "/org/freedesktop/portal/desktop";

// The local path a file:// URI names ("file:///home/u/a%20b.json" gives
// "/home/u/a b.json"); none for another scheme, another host than an empty
// one or "localhost", a bad escape, or a path that is not absolute or holds
// a NUL.
std::optional<std::string> path_of_file_uri(std::string_view uri);

// The object path of the Request a portal call with `handle_token` makes for
// the caller with the unique bus name `unique_name` (":1.42" gives
// ".../request/1_42/<token>").
std::string portal_request_path(std::string_view unique_name, std::string_view handle_token);

// POSIX only. The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the socket "bus"
// in XDG_RUNTIME_DIR when it exists; empty when neither (no bus is started
// for the question).
std::string session_bus_address();

struct PortalWait {
  // Asked about once a second while the dialog is open (see below).
  std::function<bool()> caller_gone;
  // How long the dialog may stay open before it is closed as cancelled.
  std::chrono::seconds limit = std::chrono::minutes(30);
};

// Asks the portal on the bus at `bus_address` (POSIX only,
// portal_file_chooser_posix.cpp) for files as `request` says and waits for
// the answer on the calling thread. Chosen: the paths of the file:// URIs
// the user chose. Cancelled: the user cancelled, or `caller_gone` answered
// true or the limit passed (the dialog is then closed). Unavailable: no bus,
// no portal on it, a portal without a file chooser, or a portal that went
// away or ended the dialog otherwise.
FileDialogAnswer choose_files_through_portal(const std::string& bus_address, const FileDialogRequest& request,
                                             const PortalWait& wait = {});

}  // namespace zf
