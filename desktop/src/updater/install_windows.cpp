#ifdef _WIN32
#include <windows.h>

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <cstring>
#include <fstream>
#include <random>

#include "desktop/src/updater/install.hpp"

namespace zf::updater {
namespace {

std::string last_error_text() {
  const DWORD code = ::GetLastError();
  char* buffer = nullptr;
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
  std::string text = length ? std::string(buffer, length) : fmt::format("Windows error {}", code);
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

bool is_msi_url(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  return url.size() >= 4 && _strnicmp(url.data() + url.size() - 4, ".msi", 4) == 0;
}

}  // namespace

bool is_package_managed(const std::filesystem::path&, const std::filesystem::path&) {
  // The installer asks for the rights it needs and replaces the program itself.
  return false;
}

Expected<std::filesystem::path, std::string> current_executable_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return make_unexpected(fmt::format("cannot find the running program: {}", last_error_text()));
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

Expected<void, std::string> replace_executable(const std::filesystem::path& target,
                                               std::span<const std::uint8_t> contents) {
  // A running executable cannot be replaced on Windows; the new file is
  // moved in place with MOVEFILE_REPLACE_EXISTING, which fails in that case.
  const std::filesystem::path staged = target.wstring() + L".update";
  {
    std::ofstream out(staged, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(staged, ignored);
      return make_unexpected(std::string("cannot write the new program"));
    }
  }
  if (!::MoveFileExW(staged.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const std::string error = last_error_text();
    std::error_code ignored;
    std::filesystem::remove(staged, ignored);
    return make_unexpected(fmt::format("cannot put the new program in place: {}", error));
  }
  return {};
}

// Writes the installer to a fresh folder under the temporary folder and
// starts it in kWindowsInstallMode: an MSI package through msiexec with
// /passive, an executable installer with its /passive switch. The installer then
// closes and replaces the running program; this process does not wait.
Expected<void, std::string> install_package(const InstallTarget& target, std::span<const std::uint8_t> package) {
  wchar_t temp[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, temp) == 0) {
    return make_unexpected(fmt::format("cannot find the temporary folder: {}", last_error_text()));
  }
  std::random_device random;
  const std::filesystem::path folder =
      std::filesystem::path(temp) / fmt::format(L"zenfold-update-{:08x}{:08x}", random(), random());
  if (!::CreateDirectoryW(folder.c_str(), nullptr)) {
    return make_unexpected(fmt::format("cannot create the installer folder: {}", last_error_text()));
  }
  const bool msi = is_msi_url(target.package_url);
  const std::filesystem::path installer = folder / (msi ? L"zenfold-setup.msi" : L"zenfold-setup.exe");
  {
    std::ofstream out(installer, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
    out.close();
    if (!out) return make_unexpected(std::string("cannot write the installer"));
  }

  const std::wstring mode(kWindowsInstallMode.begin(), kWindowsInstallMode.end());
  std::wstring command_line = msi ? fmt::format(L"msiexec.exe /i \"{}\" /{}", installer.wstring(), mode)
                                  : fmt::format(L"\"{}\" /{}", installer.wstring(), mode);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    return make_unexpected(fmt::format("cannot start the installer: {}", last_error_text()));
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return {};
}

}  // namespace zf::updater
#endif
