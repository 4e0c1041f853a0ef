#include <windows.h>

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string_view>
#include <thread>

#include "core/util/wide_text.hpp"
#include "desktop/src/updater/install.hpp"

namespace zf::updater {
namespace {

std::string last_error_text() { return windows_error_text(::GetLastError()); }

// The prefix of the folders install_package makes in the temporary folder.
constexpr std::wstring_view kUpdateFolderPrefix = L"zenfold-update-";

// The main window of this process (desktop/src/window/webview2), if any;
// another process's window of the class is not ours to close.
HWND own_main_window() {
  HWND found = nullptr;
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        wchar_t name[32] = {};
        if (process != ::GetCurrentProcessId() || !::GetClassNameW(window, name, 32) ||
            std::wstring_view(name) != L"ZenfoldMainWindow") {
          return TRUE;
        }
        *reinterpret_cast<HWND*>(data) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The program leaves shortly after the installer started, so that the page
// still gets the command's answer and the installer, which waits for the
// program to end, can replace it: the window is closed as by its close
// button, and its end ends the process (status 0). Without a window, or when
// the window is still there ten seconds later, the process ends here.
void leave_for_the_installer() {
  std::thread([] {
    ::Sleep(2000);
    if (HWND window = own_main_window()) {
      ::PostMessageW(window, WM_CLOSE, 0, 0);
      for (int waited = 0; waited < 100 && ::IsWindow(window); ++waited) ::Sleep(100);
      if (!::IsWindow(window)) return;
    }
    ::ExitProcess(0);
  }).detach();
}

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
// /passive; our NSIS installer with /UPDATE, which shows only its progress
// page. The installer waits for this program to end, replaces it and starts
// the new version; this program leaves about two seconds later
// (leave_for_the_installer). The next start removes the folder
// (remove_leftover_update_files).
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
                                  : fmt::format(L"\"{}\" /UPDATE", installer.wstring());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    return make_unexpected(fmt::format("cannot start the installer: {}", last_error_text()));
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  leave_for_the_installer();
  return {};
}

void remove_leftover_update_files() {
  wchar_t temp[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, temp) == 0) return;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(std::filesystem::path(temp), error), end; !error && entry != end;
       entry.increment(error)) {
    const std::wstring name = entry->path().filename().wstring();
    std::error_code ignored;
    // An installer that still runs keeps its file; its folder goes next time.
    if (name.starts_with(kUpdateFolderPrefix) && entry->is_directory(ignored)) std::filesystem::remove_all(entry->path(), ignored);
  }
}

}  // namespace zf::updater
