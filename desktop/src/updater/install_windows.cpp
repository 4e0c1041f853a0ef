#include <windows.h>

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <cstring>
#include <fstream>
#include <random>

#include "core/util/wide_text.hpp"
#include "desktop/src/updater/install.hpp"

namespace zf::updater {
namespace {

std::string last_error_text() { return windows_error_text(::GetLastError()); }

bool is_msi_url(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  return url.size() >= 4 && _strnicmp(url.data() + url.size() - 4, ".msi", 4) == 0;
}

}  // namespace

bool package_replaces_executable() { return false; }

bool is_package_managed(const std::filesystem::path&, const std::filesystem::path&) {
  // The installer asks for the rights it needs and replaces the program itself.
  return false;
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
// /passive; our NSIS installer with /S, which in that mode shows only its
// progress window. The installer waits for this program to end and then
// replaces it; this process does not wait.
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
                                  : fmt::format(L"\"{}\" /S", installer.wstring());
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
