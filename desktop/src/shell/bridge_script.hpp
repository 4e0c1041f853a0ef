#pragma once
#include <string>
#include <string_view>

namespace zf {

// The document-start script that defines window.__ZF_BRIDGE__ (contract in
// BRIDGE.md and at the top of the script). It does nothing on a document whose
// origin is not `page_origin`. With `replace_dialogs`, window.alert and
// window.confirm become the native dialogs.
std::string bridge_script(std::string_view page_origin, bool replace_dialogs);

}  // namespace zf
