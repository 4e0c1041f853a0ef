#include <windows.h>

#include <string>

#include "core/util/wide_text.hpp"
#include "desktop/src/lib/scheme_handler.hpp"

namespace zf {

SchemeHandler scheme_handler_state(std::string_view scheme) {
  // HKEY_CLASSES_ROOT merges the user's classes over the machine's, which is
  // what the shell itself consults when it opens the address.
  const std::wstring key = widen(std::string(scheme));
  HKEY handle = nullptr;
  const LSTATUS opened = ::RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE, &handle);
  if (opened == ERROR_FILE_NOT_FOUND) return SchemeHandler::Missing;
  if (opened != ERROR_SUCCESS) return SchemeHandler::Unknown;
  const LSTATUS queried = ::RegQueryValueExW(handle, L"URL Protocol", nullptr, nullptr, nullptr, nullptr);
  ::RegCloseKey(handle);
  if (queried == ERROR_SUCCESS) return SchemeHandler::Registered;
  return queried == ERROR_FILE_NOT_FOUND ? SchemeHandler::Missing : SchemeHandler::Unknown;
}

}  // namespace zf
