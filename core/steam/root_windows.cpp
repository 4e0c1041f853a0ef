#include <windows.h>

#include "core/steam/root.hpp"
#include "core/util/wide_text.hpp"

namespace zf::steam {

// The Steam client records its own folder under HKCU\Software\Valve\Steam
// as SteamPath (in lower case with forward slashes); a Steam installed on
// another drive without an environment variable is found only there.
std::vector<RootCandidate> system_root_candidates() {
  std::vector<RootCandidate> list;
  DWORD size = 0;
  // REG_SZ, or REG_EXPAND_SZ with its variables expanded (which then counts
  // as REG_SZ; asking for REG_EXPAND_SZ itself would need RRF_NOEXPAND).
  constexpr DWORD kTypes = RRF_RT_REG_SZ;
  if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Valve\\Steam", L"SteamPath", kTypes, nullptr, nullptr, &size) !=
          ERROR_SUCCESS ||
      size < sizeof(wchar_t)) {
    return list;
  }
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Valve\\Steam", L"SteamPath", kTypes, nullptr, value.data(),
                     &size) != ERROR_SUCCESS) {
    return list;
  }
  value.resize(::wcsnlen(value.c_str(), value.size()));
  if (!value.empty()) list.push_back(RootCandidate{narrow(value), RootSource::Registry});
  return list;
}

}  // namespace zf::steam
