#include "core/platforms/registry.hpp"

#include <windows.h>

#include <cstring>

#include "core/util/wide_text.hpp"

namespace zf::platforms {

namespace {

constexpr DWORD kSubkeyCap = 10000;

HKEY root_key(RegistryRoot root) { return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

class Key {
 public:
  Key(RegistryRoot root, std::string_view path) {
    if (::RegOpenKeyExW(root_key(root), widen(path).c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key_) != ERROR_SUCCESS) {
      key_ = nullptr;
    }
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (key_ != nullptr) ::RegCloseKey(key_);
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

std::vector<std::string> registry_subkeys(RegistryRoot root, std::string_view path) {
  std::vector<std::string> names;
  const Key key(root, path);
  if (key.get() == nullptr) return names;
  for (DWORD index = 0; index < kSubkeyCap; ++index) {
    // A key name has at most 255 characters.
    wchar_t name[256];
    DWORD length = 256;
    const LONG status = ::RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) break;
    names.push_back(narrow(std::wstring_view(name, length)));
  }
  return names;
}

std::optional<RegistryValues> registry_values(RegistryRoot root, std::string_view path) {
  const Key key(root, path);
  if (key.get() == nullptr) return std::nullopt;
  RegistryValues values;
  for (DWORD index = 0; index < kSubkeyCap; ++index) {
    // A value name has at most 16,383 characters.
    std::wstring name(16384, L'\0');
    DWORD name_length = static_cast<DWORD>(name.size());
    DWORD type = 0;
    DWORD size = 0;
    LONG status = ::RegEnumValueW(key.get(), index, name.data(), &name_length, nullptr, &type, nullptr, &size);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) break;
    name.resize(name_length);
    // Text and numbers only, each read in full; a value larger than 1 MiB
    // is not a launcher's record.
    if (size > (1u << 20)) continue;
    std::vector<BYTE> data(size + sizeof(wchar_t));
    DWORD data_size = size;
    status = ::RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, data.data(), &data_size);
    if (status != ERROR_SUCCESS) continue;
    const std::string value_name = narrow(name);
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      std::wstring_view text(reinterpret_cast<const wchar_t*>(data.data()), data_size / sizeof(wchar_t));
      while (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
      values[value_name] = narrow(text);
    } else if (type == REG_DWORD && data_size >= 4) {
      DWORD number = 0;
      std::memcpy(&number, data.data(), sizeof number);
      values[value_name] = std::to_string(number);
    } else if (type == REG_QWORD && data_size >= 8) {
      unsigned long long number = 0;
      std::memcpy(&number, data.data(), sizeof number);
      values[value_name] = std::to_string(number);
    }
  }
  return values;
}

}  // namespace zf::platforms
