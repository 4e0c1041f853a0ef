#pragma once
// What the window's tests under Wine share: the double's driving functions
// (webview2_double.hpp) from the same module the window loads, the real
// message box read and answered from another thread, and a fixture whose
// hooks record what the window asks of the program.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "WebView2.h"
#include "core/testing/temp_dir.hpp"
#include "core/util/wide_text.hpp"
#include "desktop/src/window/webview2/testing/webview2_double.hpp"
#include "desktop/src/window/webview2/web_resource.hpp"
#include "desktop/src/window/webview2/webview_desktop.hpp"

namespace zf::testing {


constexpr int kWait = 20000;

inline std::filesystem::path beside_test(const wchar_t* name) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return std::filesystem::path(std::wstring(buffer, length)).parent_path() / name;
}

// The double's driving functions, from the same module the window loads.
struct Double {
  HMODULE module = ::LoadLibraryW(beside_test(L"webview2-double.dll").c_str());
  template <typename F>
  F entry(const char* name) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
  }
  decltype(&zfd_set_runtime_installed) set_runtime_installed = entry<decltype(&zfd_set_runtime_installed)>("zfd_set_runtime_installed");
  decltype(&zfd_set_environment_result) set_environment_result = entry<decltype(&zfd_set_environment_result)>("zfd_set_environment_result");
  decltype(&zfd_wait_for_navigation) wait_for_navigation = entry<decltype(&zfd_wait_for_navigation)>("zfd_wait_for_navigation");
  decltype(&zfd_request) raw_request = entry<decltype(&zfd_request)>("zfd_request");
  decltype(&zfd_navigation_starting) navigation_starting = entry<decltype(&zfd_navigation_starting)>("zfd_navigation_starting");
  decltype(&zfd_new_window_requested) new_window_requested = entry<decltype(&zfd_new_window_requested)>("zfd_new_window_requested");
  decltype(&zfd_context_menu) raw_context_menu = entry<decltype(&zfd_context_menu)>("zfd_context_menu");
  decltype(&zfd_calls) raw_calls = entry<decltype(&zfd_calls)>("zfd_calls");
  decltype(&zfd_parent_window) parent_window = entry<decltype(&zfd_parent_window)>("zfd_parent_window");
  decltype(&zfd_request_from) raw_request_from = entry<decltype(&zfd_request_from)>("zfd_request_from");
  decltype(&zfd_burst) raw_burst = entry<decltype(&zfd_burst)>("zfd_burst");
  decltype(&zfd_set_script_delay) set_script_delay = entry<decltype(&zfd_set_script_delay)>("zfd_set_script_delay");
  decltype(&zfd_set_webview_version) set_webview_version = entry<decltype(&zfd_set_webview_version)>("zfd_set_webview_version");
  decltype(&zfd_fail_creation) fail_creation = entry<decltype(&zfd_fail_creation)>("zfd_fail_creation");
  decltype(&zfd_document_had_script) document_had_script = entry<decltype(&zfd_document_had_script)>("zfd_document_had_script");
  decltype(&zfd_note) note = entry<decltype(&zfd_note)>("zfd_note");
  decltype(&zfd_set_source) set_source = entry<decltype(&zfd_set_source)>("zfd_set_source");
  decltype(&zfd_process_failed) process_failed = entry<decltype(&zfd_process_failed)>("zfd_process_failed");
  decltype(&zfd_count) count = entry<decltype(&zfd_count)>("zfd_count");
  decltype(&zfd_clear_calls) clear_calls = entry<decltype(&zfd_clear_calls)>("zfd_clear_calls");

  // The runtime as a test expects it at its start, with nothing recorded.
  void reset() const {
    clear_calls();
    set_runtime_installed(1);
    set_environment_result(S_OK);
    set_script_delay(0);
    set_webview_version(22);
    fail_creation(-1, S_OK, 0);
  }

  struct Answer {
    int status = -1;
    std::string headers, body;
  };
  Answer request(const char* method, const std::string& path, const std::string& body = "", int wait = kWait) const {
    return request_from(COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT, method, path, body, wait);
  }
  Answer request_from(unsigned kind, const char* method, const std::string& path, const std::string& body = "",
                      int wait = kWait) const {
    std::vector<char> out(1 << 22);
    const int length = raw_request_from(kind, method, (std::string(kVirtualHostOrigin) + path).c_str(), body.c_str(),
                                        "Content-Type: application/json", out.data(), static_cast<int>(out.size()), wait);
    Answer answer;
    if (length < 0) return answer;
    const std::string text(out.data(), static_cast<std::size_t>(length));
    const auto first = text.find('\n');
    const auto blank = text.find("\n\n", first);
    answer.status = std::stoi(text.substr(0, first));
    answer.headers = text.substr(first + 1, blank - first - 1);
    answer.body = text.substr(blank + 2);
    return answer;
  }
  std::pair<int, std::string> context_menu(bool editable, bool selection) const {
    char out[512] = {};
    const int handled = raw_context_menu(editable, selection, out, sizeof out, kWait);
    return {handled, out};
  }
  // The statuses of a burst of requests, one line each ("METHOD PATH [BODY]").
  std::string burst(const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines) {
      const auto space = line.find(' ');
      text += line.substr(0, space + 1) + std::string(kVirtualHostOrigin) + line.substr(space + 1) + "\n";
    }
    char out[4096] = {};
    return raw_burst(text.c_str(), out, sizeof out, kWait) < 0 ? std::string("no answer") : std::string(out);
  }
  std::string calls() const {
    std::vector<char> out(1 << 20);
    return std::string(out.data(), static_cast<std::size_t>(raw_calls(out.data(), static_cast<int>(out.size()))));
  }
};

// Finds this process's message box within about 20 s, reads its text,
// presses `button` and answers the text (empty when none came).
inline std::string answer_message_box(int button) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    ::Sleep(100);
    HWND box = nullptr;
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          DWORD process = 0;
          ::GetWindowThreadProcessId(window, &process);
          wchar_t name[32] = {};
          ::GetClassNameW(window, name, 32);
          if (process != ::GetCurrentProcessId() || std::wstring_view(name) != L"#32770") return TRUE;
          *reinterpret_cast<HWND*>(data) = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&box));
    if (!box) continue;
    // The text is in one of the box's static controls (their ids differ
    // between Windows and Wine).
    std::wstring texts;
    ::EnumChildWindows(
        box,
        [](HWND child, LPARAM data) -> BOOL {
          wchar_t name[32] = {};
          ::GetClassNameW(child, name, 32);
          if (_wcsicmp(name, L"Static") == 0) {
            wchar_t text[2048] = {};
            ::GetWindowTextW(child, text, 2048);
            *reinterpret_cast<std::wstring*>(data) += text;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    ::PostMessageW(box, WM_COMMAND, button, 0);
    return narrow(texts);
  }
  return {};
}

// Runs zenfold.exe (beside the tests) with `arguments` and answers its exit
// status, or -1 when it did not end within a minute.
inline int run_program(const std::wstring& arguments) {
  std::wstring command = L"\"" + beside_test(L"zenfold.exe").wstring() + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return -2;
  }
  ::CloseHandle(process.hThread);
  DWORD status = static_cast<DWORD>(-1);
  if (::WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 1);
  } else {
    ::GetExitCodeProcess(process.hProcess, &status);
  }
  ::CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

inline std::size_t count_of(const std::string& text, const std::string& line) {
  std::size_t count = 0;
  for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
  return count;
}

// Waits up to 10 s for `done`.
template <typename F>
bool eventually(F done) {
  for (int attempt = 0; attempt < 100 && !done(); ++attempt) ::Sleep(100);
  return done();
}

// The position of `line` (a whole recorded line) in `calls` at or after
// `from`; npos when absent.
inline std::size_t line_at(const std::string& calls, const std::string& line, std::size_t from = 0) {
  for (auto at = calls.find(line + "\n", from); at != std::string::npos; at = calls.find(line + "\n", at + 1)) {
    if (at == 0 || calls[at - 1] == '\n') return at;
  }
  return std::string::npos;
}

class WebViewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { double_.reset(); }
  void TearDown() override { double_.reset(); }

  DesktopHooks hooks() {
    DesktopHooks hooks;
    hooks.loader_path = beside_test(L"webview2-double.dll");
    hooks.data_dir = dir_.path() / "com.zenfold.desktop";
    hooks.routes.app_version = "9.9.9-test";
    // The opener notes itself in the double's record, where it can be seen
    // against the events; a link ending in "/fails" cannot be opened.
    hooks.open_url = [this](const std::string& url) -> Expected<void, std::string> {
      double_.note(("opener " + url).c_str());
      std::lock_guard<std::mutex> hold(lock_);
      opened_.push_back(url);
      if (::GetCurrentThreadId() == window_thread_) opened_on_window_thread_ = true;
      if (url.ends_with("/fails")) return make_unexpected(std::string("没有程序可以打开这个链接"));
      return {};
    };
    hooks.ask = [this](const std::string& text) {
      std::lock_guard<std::mutex> hold(lock_);
      asked_.push_back(text);
      return true;
    };
    hooks.run_browser_mode = [this] {
      browser_mode_ran_ = true;
      return 7;
    };
    return hooks;
  }
  std::vector<std::string> opened() {
    std::lock_guard<std::mutex> hold(lock_);
    return opened_;
  }

  zf::testing::TempDir dir_;
  Double double_;
  std::mutex lock_;
  std::vector<std::string> opened_;
  std::vector<std::string> asked_;
  bool browser_mode_ran_ = false;
  // The window runs on the test's own thread.
  const DWORD window_thread_ = ::GetCurrentThreadId();
  bool opened_on_window_thread_ = false;
};

}  // namespace zf::testing
