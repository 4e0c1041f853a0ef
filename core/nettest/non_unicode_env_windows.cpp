/*
 * Ends the value with an unpaired high surrogate and sets it for both the C runtime and the
 * Windows process environment.
 */
#include <windows.h>

#include <cstdlib>

#include "core/nettest/scoped_env.hpp"
#include "core/util/wide_text.hpp"

namespace zf::nettest {

void set_non_unicode_env(const std::string& name, const std::string& ascii_prefix) {
  const std::wstring value = widen(ascii_prefix) + L'\xD800';
  ::_wputenv_s(widen(name).c_str(), value.c_str());
  ::SetEnvironmentVariableW(widen(name).c_str(), value.c_str());
}

}  // namespace zf::nettest
