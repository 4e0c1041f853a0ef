// zf-argument-recorder.exe: a stand-in for a program the system starts on
// our behalf (the handler registered for a launcher's URL scheme, the
// updater's installer). It writes the arguments it got, one per line in
// UTF-8, to the file named by ZF_RECORDED_ARGUMENTS (else
// recorded-arguments.txt beside itself), replacing it whole, and ends.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string out(static_cast<std::size_t>(length - 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
  return out;
}

std::wstring target_file() {
  wchar_t named[MAX_PATH * 2] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"ZF_RECORDED_ARGUMENTS", named, MAX_PATH * 2);
  if (length > 0 && length < MAX_PATH * 2) return named;
  wchar_t self[MAX_PATH * 2] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
  std::wstring path = self;
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"recorded-arguments.txt";
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::string text;
  for (int i = 1; arguments && i < count; ++i) text += utf8(arguments[i]) + "\n";
  const std::wstring target = target_file();
  const std::wstring partial = target + L".partial";
  HANDLE file = ::CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  const BOOL ok = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
  if (!ok || !::MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return 1;
  return 0;
}
