#include <windows.h>

#include <fmt/format.h>

#include <mutex>
#include <thread>

#include "core/util/wide_text.hpp"
#include "desktop/src/lib/single_instance.hpp"

namespace zf {
namespace {

constexpr const wchar_t* kMutexName = L"Local\\com.zenfold.desktop.instance";
constexpr const wchar_t* kBeaconClass = L"ZenfoldInstance";
// Sent by a later start; answered with one of the values below.
constexpr UINT kShowRequest = WM_APP + 0x31;
constexpr LRESULT kNotReady = 0;
constexpr LRESULT kShown = 1;
constexpr LRESULT kCouldNotShow = 2;
// How long a later start waits for one answer (the browser mode may take
// its opener's time to open a page).
constexpr UINT kAnswerWaitMs = 15000;

class SessionClaim final : public InstanceClaim {
 public:
  explicit SessionClaim(HANDLE mutex) : mutex_(mutex) {
    HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, ready] { run(ready); });
    ::WaitForSingleObject(ready, 10000);
    ::CloseHandle(ready);
  }

  ~SessionClaim() override {
    if (beacon_) ::PostMessageW(beacon_, WM_CLOSE, 0, 0);
    if (thread_.joinable()) thread_.join();
    ::CloseHandle(mutex_);
  }

  void on_request(std::function<bool()> show) override {
    std::lock_guard hold(lock_);
    show_ = std::move(show);
  }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<SessionClaim*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == kShowRequest) {
      std::lock_guard hold(self->lock_);
      if (!self->show_) return kNotReady;
      return self->show_() ? kShown : kCouldNotShow;
    }
    if (message == WM_CLOSE) {
      ::DestroyWindow(window);
      return 0;
    }
    if (message == WM_DESTROY) {
      ::PostQuitMessage(0);
      return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
  }

  void run(HANDLE ready) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.lpszClassName = kBeaconClass;
    ::RegisterClassExW(&window_class);
    beacon_ = ::CreateWindowExW(0, kBeaconClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                ::GetModuleHandleW(nullptr), this);
    ::SetEvent(ready);
    if (!beacon_) return;
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
  }

  HANDLE mutex_;
  HWND beacon_ = nullptr;
  std::thread thread_;
  std::mutex lock_;
  std::function<bool()> show_;
};

bool instance_exists() {
  HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, kMutexName);
  if (!mutex) return ::GetLastError() != ERROR_FILE_NOT_FOUND;
  ::CloseHandle(mutex);
  return true;
}

}  // namespace

bool session_instance_supported() { return true; }

InstanceStart claim_or_hand_over(std::chrono::milliseconds wait) {
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(wait.count());
  std::string last = "没有应答";
  for (;;) {
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, kMutexName);
    if (!mutex) return HandOver{HandOverOutcome::Failed, "无法创建实例标记：" + windows_error_text(::GetLastError())};
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return std::make_unique<SessionClaim>(mutex);
    // Only the first start keeps the mutex open: its end ends the claim.
    ::CloseHandle(mutex);
    // The holder may still be making its beacon, or be busy with a
    // question; it is asked again until the wait is over, or claimed anew
    // once it ended.
    while (instance_exists()) {
      if (HWND beacon = ::FindWindowExW(HWND_MESSAGE, nullptr, kBeaconClass, nullptr)) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(beacon, &process);
        // This start was just made by the user: it may hand them the
        // foreground, which the window then takes.
        if (process) ::AllowSetForegroundWindow(process);
        DWORD_PTR answer = kNotReady;
        if (::SendMessageTimeoutW(beacon, kShowRequest, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, kAnswerWaitMs, &answer)) {
          if (answer == kShown) return HandOver{HandOverOutcome::Shown, ""};
          if (answer == kCouldNotShow) return HandOver{HandOverOutcome::Failed, "正在运行的 Zenfold 无法显示自己"};
          last = "正在运行的 Zenfold 还没有准备好";
        } else {
          last = "正在运行的 Zenfold 没有应答：" + windows_error_text(::GetLastError());
        }
      }
      if (::GetTickCount64() >= deadline) return HandOver{HandOverOutcome::Failed, last};
      ::Sleep(100);
    }
  }
}

}  // namespace zf
