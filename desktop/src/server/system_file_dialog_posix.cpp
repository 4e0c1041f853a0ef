#include "desktop/src/server/system_file_dialog.hpp"

#include "desktop/src/server/portal_file_chooser.hpp"

namespace zf {

FileDialogAnswer choose_files_with_system_dialog(const FileDialogRequest& request,
                                                 const std::function<bool()>& caller_gone) {
  PortalWait wait;
  wait.caller_gone = caller_gone;
  return choose_files_through_portal(session_bus_address(), request, wait);
}

}  // namespace zf
