#include <windows.h>

#include <cstdlib>

#include "core/util/env.hpp"
#include "core/util/wide_text.hpp"

namespace zf {
namespace {

// UTF-16 with a lone surrogate has no Unicode reading.
bool is_valid_utf16(std::wstring_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

}  // namespace

// The C runtime's wide copy of the environment is read and written, so that
// the values agree with what _wputenv_s set.
std::optional<std::string> env_var(const char* name) {
  const wchar_t* value = ::_wgetenv(widen(name).c_str());
  if (!value) return std::nullopt;
  const std::wstring_view text(value);
  if (!is_valid_utf16(text)) return std::nullopt;
  return narrow(text);
}

void set_env_var(const std::string& name, const std::optional<std::string>& value) {
  // An empty value removes the variable on Windows; the process-wide block
  // is set as well, for child processes and for libraries that read it.
  const std::wstring wide_name = widen(name);
  if (value) {
    ::_wputenv_s(wide_name.c_str(), widen(*value).c_str());
    ::SetEnvironmentVariableW(wide_name.c_str(), widen(*value).c_str());
  } else {
    ::_wputenv_s(wide_name.c_str(), L"");
    ::SetEnvironmentVariableW(wide_name.c_str(), nullptr);
  }
}

}  // namespace zf
