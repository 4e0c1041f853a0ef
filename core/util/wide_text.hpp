#pragma once
// UTF-8 and UTF-16 conversions for the Windows implementation files; only
// *_windows.cpp files include this header.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace zf {

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
inline std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
inline std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// The description of a Windows error code, without the trailing line break.
inline std::string windows_error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::string text = length ? narrow(std::wstring_view(buffer, length)) : "Windows error " + std::to_string(code);
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// One argument of a command line as the C runtime's parser splits it again
// (CommandLineToArgvW rules): quotes only when needed, backslashes doubled
// only before a quote.
inline std::wstring quote_argument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  for (auto at = argument.begin();; ++at) {
    std::size_t backslashes = 0;
    while (at != argument.end() && *at == L'\\') {
      ++at;
      ++backslashes;
    }
    if (at == argument.end()) {
      out.append(backslashes * 2, L'\\');
      break;
    }
    if (*at == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    out.push_back(*at);
  }
  out.push_back(L'"');
  return out;
}

// A command line for CreateProcessW from the program and its arguments,
// each quoted as needed (quote_argument); the program's name is only put in
// quotes, which is how the runtime reads the first word.
inline std::wstring command_line_of(const std::vector<std::string>& words) {
  std::wstring line;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::wstring word = widen(words[i]);
    if (i == 0) {
      line = word.find_first_of(L" \t") == std::wstring::npos ? word : L"\"" + word + L"\"";
    } else {
      line += L" " + quote_argument(word);
    }
  }
  return line;
}

}  // namespace zf
