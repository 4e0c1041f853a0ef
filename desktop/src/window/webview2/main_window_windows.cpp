#include <windows.h>
#include <dwmapi.h>
#include <shellscalingapi.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/util/wide_text.hpp"
#include "desktop/src/lib/single_instance.hpp"
#include "desktop/src/window/shared/window_config.hpp"
#include "desktop/src/window/webview2/native_dialogs.hpp"
#include "desktop/src/window/webview2/window_state.hpp"

namespace zf {
namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE: 20 from Windows 10 build 18985 on, 19
// before it (back to 1809); not in mingw-w64's headers.
constexpr DWORD kDarkModeAttribute = 20;
constexpr DWORD kDarkModeAttributeBefore18985 = 19;

// The system's "app mode" setting: dark when AppsUseLightTheme is 0.
bool system_uses_dark_mode() {
  DWORD light = 1;
  DWORD size = sizeof light;
  const LSTATUS status =
      ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  return status == ERROR_SUCCESS && light == 0;
}

void apply_theme(WindowState& state) {
  state.dark_theme = system_uses_dark_mode();
  const BOOL dark = state.dark_theme ? TRUE : FALSE;
  // Systems before 1809 know neither attribute; the title bar then stays light.
  if (FAILED(::DwmSetWindowAttribute(state.window, kDarkModeAttribute, &dark, sizeof dark))) {
    ::DwmSetWindowAttribute(state.window, kDarkModeAttributeBefore18985, &dark, sizeof dark);
  }
}

BOOL CALLBACK add_monitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!::GetMonitorInfoW(handle, &info)) return TRUE;
  UINT dpi_x = USER_DEFAULT_SCREEN_DPI;
  UINT dpi_y = USER_DEFAULT_SCREEN_DPI;
  if (FAILED(::GetDpiForMonitor(handle, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))) dpi_x = USER_DEFAULT_SCREEN_DPI;
  reinterpret_cast<std::vector<Monitor>*>(data)->push_back(
      Monitor{{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom},
              {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom},
              static_cast<int>(dpi_x), (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  return TRUE;
}

std::vector<Monitor> monitors_now() {
  std::vector<Monitor> monitors;
  ::EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

// The monitor the window is on, with the window's own DPI (the monitor's,
// for a per-monitor aware window).
Monitor monitor_of(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  const UINT dpi = ::GetDpiForWindow(window);
  return Monitor{{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom},
                 {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom},
                 dpi ? static_cast<int>(dpi) : USER_DEFAULT_SCREEN_DPI, (info.dwFlags & MONITORINFOF_PRIMARY) != 0};
}

UINT dpi_of(HWND window) {
  const UINT dpi = ::GetDpiForWindow(window);
  return dpi ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// The workers that make the page's answers (window_state.hpp).
constexpr unsigned kAnswerThreads = 2;

int scaled(int logical, UINT dpi) { return ::MulDiv(logical, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;

// The frame size for a client area of `width` × `height` physical pixels.
SIZE frame_for_client(int width, int height, UINT dpi) {
  RECT rect{0, 0, width, height};
  ::AdjustWindowRectExForDpi(&rect, kStyle, FALSE, 0, dpi);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

ScreenRect work_area_near(const RECT& rect) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ::GetMonitorInfoW(::MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info);
  return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

std::filesystem::path placement_file(const WindowState& state) {
  return state.config.data_dir / std::string(kWindowPlacementFileName);
}

std::optional<WindowPlacement> read_placement(const WindowState& state, const std::vector<Monitor>& monitors) {
  std::ifstream file(placement_file(state), std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return parse_window_placement(text.str(), monitors);
}

void remember_normal_frame(WindowState& state) {
  if (::IsZoomed(state.window) || ::IsIconic(state.window)) return;
  RECT rect{};
  if (::GetWindowRect(state.window, &rect)) state.normal_frame = ScreenRect{rect.left, rect.top, rect.right, rect.bottom};
}

// Written when the window closes, in logical pixels of the monitor the
// window is on; a failure only loses the placement.
void save_placement(const WindowState& state) {
  if (!state.normal_frame) return;
  const WindowPlacement placement = placement_on(*state.normal_frame, monitor_of(state.window), ::IsZoomed(state.window) != FALSE);
  std::error_code error;
  std::filesystem::create_directories(state.config.data_dir, error);
  std::ofstream file(placement_file(state), std::ios::binary | std::ios::trunc);
  file << window_placement_text(placement);
}

// Where a remembered window opens on today's monitors (window_placement.hpp),
// or none (the window then opens at the configured size).
std::optional<PlacedWindow> remembered_place(const WindowState& state) {
  const auto monitors = monitors_now();
  const auto remembered = read_placement(state, monitors);
  if (!remembered) return std::nullopt;
  return restore_placement(*remembered, monitors, ::GetSystemMetricsForDpi(SM_CYCAPTION, USER_DEFAULT_SCREEN_DPI));
}

// Sizes and places a window created without a remembered place: the
// configured size (scaled for the monitor's DPI, at most 90 % of its work
// area) centred on the monitor it was made on.
void place_at_default(WindowState& state) {
  RECT current{};
  ::GetWindowRect(state.window, &current);
  const ScreenRect work = work_area_near(current);
  const UINT dpi = dpi_of(state.window);
  const int logical_width = ::MulDiv(work.width(), USER_DEFAULT_SCREEN_DPI, static_cast<int>(dpi));
  const int logical_height = ::MulDiv(work.height(), USER_DEFAULT_SCREEN_DPI, static_cast<int>(dpi));
  WindowConfig sizes;
  sizes.width = state.config.width;
  sizes.height = state.config.height;
  sizes.min_width = state.config.min_width;
  sizes.min_height = state.config.min_height;
  const WindowSize client = opening_window_size(sizes, WindowSize{logical_width, logical_height});
  const SIZE frame = frame_for_client(scaled(client.width, dpi), scaled(client.height, dpi), dpi);
  const int left = work.left + std::max(0, (work.width() - static_cast<int>(frame.cx)) / 2);
  const int top = work.top + std::max(0, (work.height() - static_cast<int>(frame.cy)) / 2);
  ::SetWindowPos(state.window, nullptr, left, top, frame.cx, frame.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  remember_normal_frame(state);
}

void set_window_icons(HWND window) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // The program's icon is resource 1 (desktop/src/app/zenfold.rc.in).
  auto load = [instance](int metric_x, int metric_y) {
    return static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, ::GetSystemMetrics(metric_x),
                                           ::GetSystemMetrics(metric_y), LR_DEFAULTCOLOR));
  };
  if (HICON big = load(SM_CXICON, SM_CYICON)) ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (HICON small = load(SM_CXSMICON, SM_CYSMICON)) {
    ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  }
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    reinterpret_cast<WindowState*>(create->lpCreateParams)->window = window;
  }
  auto* state = reinterpret_cast<WindowState*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!state) return ::DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case kRunPostedMessage:
      state->to_ui->drain();
      return 0;
    case kActivateMessage:
      if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
      ::SetForegroundWindow(window);
      return 0;
    case kShowDialogMessage: {
      std::unique_ptr<std::function<void()>> dialog(reinterpret_cast<std::function<void()>*>(lparam));
      (*dialog)();
      return 0;
    }
    case WM_GETMINMAXINFO: {
      const UINT dpi = dpi_of(window);
      const SIZE minimum = frame_for_client(scaled(state->config.min_width, dpi), scaled(state->config.min_height, dpi), dpi);
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize = {minimum.cx, minimum.cy};
      return 0;
    }
    case WM_TIMER:
      if (wparam == kCreationRetryTimer) retry_webview(*state);
      return 0;
    case WM_DPICHANGED: {
      // The first placement sets the size for the monitor's DPI itself; the
      // suggested rectangle would scale it a second time.
      if (state->placing) return 0;
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      // Hidden while minimised: the web view then saves its work.
      show_webview(*state, wparam != SIZE_MINIMIZED);
      if (wparam != SIZE_MINIMIZED) fit_webview(*state);
      remember_normal_frame(*state);
      return 0;
    case WM_MOVE:
      remember_normal_frame(*state);
      if (state->controller) state->controller->NotifyParentWindowPositionChanged();
      return 0;
    case WM_SETFOCUS:
      focus_webview(*state);
      return 0;
    case WM_SETTINGCHANGE:
      if (lparam && std::wstring_view(reinterpret_cast<const wchar_t*>(lparam)) == L"ImmersiveColorSet") {
        apply_theme(*state);
        set_background(*state);
        ::InvalidateRect(window, nullptr, TRUE);
      }
      break;
    case WM_ERASEBKGND: {
      // Until the web view covers it, the window shows the page's background
      // in the system's theme, not the class's white.
      RECT client{};
      ::GetClientRect(window, &client);
      HBRUSH brush = ::CreateSolidBrush(page_background(state->dark_theme));
      ::FillRect(reinterpret_cast<HDC>(wparam), &client, brush);
      ::DeleteObject(brush);
      return 1;
    }
    case WM_CLOSE:
      ::DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      if (state->config.instance) state->config.instance->on_request(nullptr);
      save_placement(*state);
      close_webview(*state);
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

bool register_window_class() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = kMainWindowClass;
  return ::RegisterClassExW(&window_class) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// A window that ends posts the quit message (WM_DESTROY); when it ends
// before the loop runs, the message stays queued and would close the next
// message box of this thread at once.
void forget_quit_message() {
  MSG quit;
  while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace

void fail_window(WindowState& state, WindowFailure failure) {
  if (!state.failure) state.failure = std::move(failure);
  if (state.window) ::DestroyWindow(state.window);
}

Expected<void, WindowFailure> run_webview_window(const WebViewWindowConfig& config) {
  auto loader = load_webview2_loader(config.loader_path);
  if (!loader) return make_unexpected(WindowFailure{WindowFailureKind::NoRuntime, loader.error()});
  if (auto version = installed_runtime_version(*loader); !version) {
    return make_unexpected(WindowFailure{WindowFailureKind::NoRuntime, version.error()});
  }
  // The web view's objects live in this thread's single-threaded apartment.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // Lives until the process ends: workers may still answer into it.
  auto* state = new WindowState;
  state->config = config;
  state->loader = *loader;
  state->to_ui = std::make_unique<OrderedHandOff>([state] {
    if (state->window) ::PostMessageW(state->window, kRunPostedMessage, 0, 0);
  });
  PageRoutesOptions routes = config.routes;
  // Called on this thread while the web view raises its request event: the
  // dialog opens afterwards, from the message loop, not inside the event.
  // Its own message, not the posted closures: answers that arrive while the
  // dialog is open still reach the page.
  routes.dialogs = [state](std::string_view op, const Json& options, std::function<void(std::string json)> respond) {
    auto* dialog = new std::function<void()>([state, op = std::string(op), options, respond = std::move(respond)] {
      show_shell_dialog(state->window, state->config.title, op, options, respond);
    });
    if (!::PostMessageW(state->window, kShowDialogMessage, 0, reinterpret_cast<LPARAM>(dialog))) {
      delete dialog;
      respond("null");
    }
  };
  state->routes = std::make_unique<PageRoutes>(std::move(routes));
  state->router = std::make_unique<ResourceRouter>(
      std::string(kVirtualHostOrigin), config.content_security_policy,
      [state](PageRequest request, PageResponder respond) { state->routes->handle(std::move(request), std::move(respond)); });

  if (!register_window_class()) {
    return make_unexpected(WindowFailure{WindowFailureKind::NotCreated, "无法注册窗口类：" + windows_error_text(::GetLastError())});
  }
  const std::wstring title = widen(config.title);
  // A remembered window is made where it opens, at its size for that
  // monitor's DPI, so that no move to another monitor rescales it.
  const auto place = remembered_place(*state);
  state->placing = true;
  if (place) {
    const ScreenRect& frame = place->frame;
    state->window = ::CreateWindowExW(0, kMainWindowClass, title.c_str(), kStyle, frame.left, frame.top, frame.width(),
                                      frame.height(), nullptr, nullptr, ::GetModuleHandleW(nullptr), state);
  } else {
    state->window = ::CreateWindowExW(0, kMainWindowClass, title.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, ::GetModuleHandleW(nullptr), state);
  }
  if (!state->window) {
    const DWORD error = ::GetLastError();
    forget_quit_message();
    return make_unexpected(WindowFailure{WindowFailureKind::NotCreated, "无法创建窗口：" + windows_error_text(error)});
  }
  if (config.instance) {
    // Answered on the claim's thread: the window's own thread brings it to
    // the front.
    HWND window = state->window;
    config.instance->on_request([window] { return ::PostMessageW(window, kActivateMessage, 0, 0) != FALSE; });
  }
  set_window_icons(state->window);
  apply_theme(*state);
  if (place) {
    remember_normal_frame(*state);
  } else {
    place_at_default(*state);
  }
  state->placing = false;
  state->answer_workers = std::make_unique<WorkerPool>(kAnswerThreads);
  state->open_url = config.start_url;
  state->creation_began = std::chrono::steady_clock::now();
  // A failure, now or from the loop, is retried and at last ends the loop.
  start_webview(*state);
  ::ShowWindow(state->window, place && place->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  ::UpdateWindow(state->window);

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  state->window = nullptr;
  if (SUCCEEDED(com)) ::CoUninitialize();
  if (state->failure) return make_unexpected(*state->failure);
  return {};
}

}  // namespace zf
