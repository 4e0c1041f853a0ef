#include <windows.h>

#include <vector>

#include "core/net/proxy.hpp"
#include "core/util/wide_text.hpp"

namespace zf::net {
namespace {

constexpr const wchar_t* kInternetSettings = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// One value of the per-user Internet Settings: a number, a text, another
// type, or missing.
RegistryValue read_value(const wchar_t* name) {
  RegistryValue value;
  DWORD number = 0;
  DWORD size = sizeof number;
  if (::RegGetValueW(HKEY_CURRENT_USER, kInternetSettings, name, RRF_RT_REG_DWORD, nullptr, &number, &size) ==
      ERROR_SUCCESS) {
    value.type = RegistryValue::Type::kNumber;
    value.number = number;
    return value;
  }
  size = 0;
  LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, kInternetSettings, name, RRF_RT_REG_SZ, nullptr, nullptr, &size);
  // The value may grow between the two calls; try again a few times.
  for (int attempt = 0; attempt < 4 && status == ERROR_SUCCESS; ++attempt) {
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    status = ::RegGetValueW(HKEY_CURRENT_USER, kInternetSettings, name, RRF_RT_REG_SZ, nullptr, text.data(), &got);
    if (status == ERROR_SUCCESS) {
      value.type = RegistryValue::Type::kText;
      value.text = narrow(std::wstring_view(text.data()));
      return value;
    }
    if (status == ERROR_MORE_DATA) {
      size = got;
      status = ERROR_SUCCESS;
    }
  }
  // Present with another type (REG_BINARY, REG_EXPAND_SZ, ...) or missing.
  const LSTATUS exists = ::RegGetValueW(HKEY_CURRENT_USER, kInternetSettings, name, RRF_RT_ANY, nullptr, nullptr, nullptr);
  if (exists == ERROR_SUCCESS) value.type = RegistryValue::Type::kOther;
  return value;
}

}  // namespace

// The two values are read directly: starting "reg" would find a program of
// that name in the program's own folder or the current folder first.
std::optional<std::string> read_windows_proxy_server() {
  return proxy_server_from_values(read_value(L"ProxyEnable"), read_value(L"ProxyServer"));
}

}  // namespace zf::net
