// The Windows side of putting an update in place, under Wine: the installer
// is started from a folder of its own in the temporary folder with /UPDATE,
// the window is closed about two seconds later, and the next start removes
// what updates left there.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "core/nettest/scoped_env.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/path_text.hpp"
#include "desktop/src/updater/install.hpp"

namespace zf::updater {
namespace {

using std::chrono::steady_clock;

std::filesystem::path beside_test(const wchar_t* name) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return std::filesystem::path(std::wstring(buffer, length)).parent_path() / name;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The temporary folder of this process, pointed at `dir` (GetTempPathW
// reads TMP first).
struct TemporaryFolder {
  explicit TemporaryFolder(const std::filesystem::path& dir)
      : tmp("TMP", path_to_utf8(dir) + "\\"), temp("TEMP", path_to_utf8(dir) + "\\") {}
  nettest::ScopedEnv tmp;
  nettest::ScopedEnv temp;
};

TEST(RemoveLeftoverUpdateFiles, RemovesTheUpdateFoldersAndNothingElse) {
  zf::testing::TempDir dir;
  TemporaryFolder folder(dir.path());
  write_text(dir / "zenfold-update-0123abcd4567ef89" / "zenfold-setup.exe", "MZ old installer");
  write_text(dir / "zenfold-update-89abcdef01234567" / "zenfold-setup.msi", "old package");
  std::filesystem::create_directories(dir / "zenfold-update-empty");
  // Not ours: a file of that name, other folders and files.
  write_text(dir / "zenfold-update-notes.txt", "a file, not an update folder");
  write_text(dir / "zenfold-setup.exe", "the user's own download");
  write_text(dir / "other" / "zenfold-update-inside" / "keep.txt", "deeper down");

  remove_leftover_update_files();

  EXPECT_FALSE(std::filesystem::exists(dir / "zenfold-update-0123abcd4567ef89"));
  EXPECT_FALSE(std::filesystem::exists(dir / "zenfold-update-89abcdef01234567"));
  EXPECT_FALSE(std::filesystem::exists(dir / "zenfold-update-empty"));
  EXPECT_TRUE(std::filesystem::exists(dir / "zenfold-update-notes.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir / "zenfold-setup.exe"));
  EXPECT_TRUE(std::filesystem::exists(dir / "other" / "zenfold-update-inside" / "keep.txt"));
}

// The program's main window, on a thread of its own: notes when WM_CLOSE
// arrives and then goes, as the real window does.
class StandInWindow {
 public:
  StandInWindow() {
    thread_ = std::thread([this] {
      WNDCLASSEXW window_class{};
      window_class.cbSize = sizeof window_class;
      window_class.lpfnWndProc = procedure;
      window_class.hInstance = ::GetModuleHandleW(nullptr);
      window_class.lpszClassName = L"ZenfoldMainWindow";
      ::RegisterClassExW(&window_class);
      window_ = ::CreateWindowExW(0, L"ZenfoldMainWindow", L"Zenfold", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
      if (!window_) error_ = ::GetLastError();
      ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      made_ = true;
      MSG message;
      while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
    });
    while (!made_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~StandInWindow() {
    if (window_ && ::IsWindow(window_)) ::PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  bool exists() const { return window_ != nullptr; }
  DWORD error() const { return error_; }
  // Waits up to `limit` for WM_CLOSE; its arrival, or none.
  std::optional<steady_clock::time_point> closed_within(std::chrono::seconds limit) const {
    const auto until = steady_clock::now() + limit;
    while (!closed_ && steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!closed_) return std::nullopt;
    return closed_at_;
  }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<StandInWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_CLOSE) {
      self->closed_at_ = steady_clock::now();
      self->closed_ = true;
      ::DestroyWindow(window);
      return 0;
    }
    if (message == WM_DESTROY) {
      ::PostQuitMessage(0);
      return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
  }

  std::thread thread_;
  HWND window_ = nullptr;
  DWORD error_ = 0;
  std::atomic<bool> made_{false};
  std::atomic<bool> closed_{false};
  steady_clock::time_point closed_at_;
};

// zf-argument-recorder.exe stands for the downloaded installer: it writes
// the arguments it was started with.
TEST(InstallPackage, StartsTheInstallerWithUpdateAndClosesTheWindowAboutTwoSecondsLater) {
  zf::testing::TempDir dir;
  TemporaryFolder folder(dir.path());
  const std::filesystem::path recorded = dir / "recorded.txt";
  nettest::ScopedEnv record_to("ZF_RECORDED_ARGUMENTS", path_to_utf8(recorded));
  std::ifstream recorder(beside_test(L"zf-argument-recorder.exe"), std::ios::binary);
  ASSERT_TRUE(recorder) << "zf-argument-recorder.exe is built beside the tests";
  const std::vector<std::uint8_t> package((std::istreambuf_iterator<char>(recorder)), std::istreambuf_iterator<char>());

  StandInWindow window;
  ASSERT_TRUE(window.exists()) << "CreateWindowExW: " << window.error();
  auto installed = install_package({{}, "https://example.com/zenfold-setup-9.9.9-x86_64.exe"}, package);
  // The command answers now; the window goes about two seconds later.
  const auto answered = steady_clock::now();
  ASSERT_TRUE(installed) << installed.error();

  const auto closed = window.closed_within(std::chrono::seconds(15));
  ASSERT_TRUE(closed.has_value()) << "the window was not closed";
  EXPECT_GE(*closed - answered, std::chrono::milliseconds(1900));

  for (int attempt = 0; attempt < 100 && !std::filesystem::exists(recorded); ++attempt) ::Sleep(100);
  EXPECT_EQ(read_text(recorded), "/UPDATE\n");
  // The installer ran from a folder of its own there, which the next start
  // removes once the installer has ended.
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().wstring().starts_with(L"zenfold-update-")) folders.push_back(entry.path());
  }
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(folders[0] / "zenfold-setup.exe"));
  for (int attempt = 0; attempt < 50 && std::filesystem::exists(folders[0]); ++attempt) {
    remove_leftover_update_files();
    if (std::filesystem::exists(folders[0])) ::Sleep(100);
  }
  EXPECT_FALSE(std::filesystem::exists(folders[0]));
  // The window's end is the process's end: the leaving thread, which ends
  // a process whose window stays, gave way (this one is still running).
  ::Sleep(1000);
}

}  // namespace
}  // namespace zf::updater
