// The browser mode's file dialog on Windows: the real IFileOpenDialog, which
// a second thread finds among this process's windows and answers as a user
// would (a file name typed and Open, or Cancel).
#include "desktop/src/server/system_file_dialog.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "core/testing/temp_dir.hpp"
#include "core/util/wide_text.hpp"

namespace zf {
namespace {

constexpr const char* kTitle = "选择平台库导出文件";

// Finds the dialog titled kTitle within about 20 s; when `file` is not empty
// types it into the dialog's file name box and presses Open, else presses
// Cancel. True when the dialog was found.
bool answer_file_dialog(const std::wstring& file) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    ::Sleep(100);
    HWND dialog = nullptr;
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          DWORD process = 0;
          ::GetWindowThreadProcessId(window, &process);
          wchar_t title[256] = {};
          ::GetWindowTextW(window, title, 256);
          if (process != ::GetCurrentProcessId() || std::wstring_view(title) != widen(kTitle)) return TRUE;
          *reinterpret_cast<HWND*>(data) = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) continue;
    if (file.empty()) {
      ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return true;
    }
    // The file name box is the dialog's first edit control (its id differs
    // between Windows and Wine).
    HWND edit = nullptr;
    ::EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
          wchar_t name[32] = {};
          ::GetClassNameW(child, name, 32);
          if (_wcsicmp(name, L"Edit") != 0) return TRUE;
          *reinterpret_cast<HWND*>(data) = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&edit));
    if (!edit) continue;
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str()));
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    return true;
  }
  return false;
}

FileDialogRequest export_files_request() { return FileDialogRequest{kTitle, true, {{"平台库导出", {"json"}}}}; }

TEST(SystemFileDialog, ReturnsTheChosenFile) {
  testing::TempDir folder;
  const auto file = folder / "epic-library.json";
  testing::write_file(file, "{}");
  bool found = false;
  std::thread user([&] { found = answer_file_dialog(file.wstring()); });
  const FileDialogAnswer answer = choose_files_with_system_dialog(export_files_request(), {});
  user.join();
  ASSERT_TRUE(found);
  ASSERT_EQ(answer.outcome, FileDialogOutcome::Chosen) << answer.reason;
  ASSERT_EQ(answer.paths.size(), 1u);
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(widen(answer.paths[0])), file)) << answer.paths[0];
}

TEST(SystemFileDialog, GivesNoneWhenCancelled) {
  bool found = false;
  std::thread user([&] { found = answer_file_dialog(L""); });
  const FileDialogAnswer answer = choose_files_with_system_dialog(export_files_request(), {});
  user.join();
  ASSERT_TRUE(found);
  EXPECT_EQ(answer.outcome, FileDialogOutcome::Cancelled) << answer.reason;
  EXPECT_TRUE(answer.paths.empty());
}

}  // namespace
}  // namespace zf
