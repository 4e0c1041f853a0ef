#include <windows.h>

#include <cstdio>
#include <string>

#include "core/util/wide_text.hpp"
#include "desktop/src/lib/user_notice.hpp"

namespace zf {

void tell_user(std::string_view title, std::string_view body) {
  // Started from a console, or with its output redirected, the program's
  // standard error is seen; started from the Start menu or Explorer it has
  // none, and a message box says it instead.
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  const bool error_seen = error != nullptr && error != INVALID_HANDLE_VALUE && ::GetFileType(error) != FILE_TYPE_UNKNOWN;
  std::fprintf(stderr, "zenfold: %.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
               static_cast<int>(body.size()), body.data());
  std::fflush(stderr);
  if (error_seen) return;
  const std::wstring caption = widen(std::string(title));
  const std::wstring text = widen(std::string(body));
  ::MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

}  // namespace zf
