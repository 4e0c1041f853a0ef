// The WebView2 side of the window: creating the environment and the
// controller (retried while a previous run's browser processes end), the
// settings, the document script before the first navigation, and making the
// web view good again after its processes failed.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/util/wide_text.hpp"
#include "desktop/src/window/shared/window_script.hpp"
#include "desktop/src/window/webview2/environment_options.hpp"
#include "desktop/src/window/webview2/window_state.hpp"

namespace zf {
namespace {

// The pause before the next attempt: 100 ms, doubling, at most 1 s.
UINT retry_pause_ms(unsigned failures) { return std::min(100u << std::min(failures, 4u), 1000u); }

// A creation step failed with `detail`: tried again after a pause while the
// round's time lasts, else the window ends.
void creation_failed(WindowState& state, const std::string& detail) {
  if (!state.window) return;
  if (state.controller) state.controller->Close();
  state.webview = {};
  state.controller = {};
  state.environment = {};
  const UINT pause = retry_pause_ms(state.creation_failures++);
  const auto retry_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(pause);
  if (retry_at - state.creation_began < kCreationRetryWindow && ::SetTimer(state.window, kCreationRetryTimer, pause, nullptr)) {
    return;
  }
  fail_window(state, {WindowFailureKind::NotCreated, detail});
}

void configure_settings(WindowState& state) {
  com::Ref<ICoreWebView2Settings> settings;
  if (FAILED(state.webview->get_Settings(settings.put())) || !settings) return;
  const BOOL developer = state.config.developer_tools ? TRUE : FALSE;
  settings->put_AreDevToolsEnabled(developer);
  settings->put_IsStatusBarEnabled(FALSE);
  settings->put_IsZoomControlEnabled(FALSE);
  // The page talks to the program through its own origin's requests, not
  // through web messages.
  settings->put_IsWebMessageEnabled(FALSE);
  settings->put_AreDefaultContextMenusEnabled(TRUE);
  if (auto third = settings.query<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3)) {
    // F5, Ctrl+P, Ctrl+F and the other browser keys: this is a program, not
    // a browser tab.
    third->put_AreBrowserAcceleratorKeysEnabled(developer);
  }
}

}  // namespace

void set_background(WindowState& state) {
  auto second = state.controller.query<ICoreWebView2Controller2>(IID_ICoreWebView2Controller2);
  if (!second) return;
  const COLORREF colour = page_background(state.dark_theme);
  second->put_DefaultBackgroundColor(
      COREWEBVIEW2_COLOR{255, GetRValue(colour), GetGValue(colour), GetBValue(colour)});
}

namespace {

void navigate(WindowState& state) {
  if (!state.webview) return;
  const std::wstring address = widen(state.open_url);
  state.webview->Navigate(address.c_str());
}

HRESULT on_controller_created(WindowState* state, HRESULT result, ICoreWebView2Controller* controller) {
  if (!state->window || !state->environment) return S_OK;  // closed, or given up, meanwhile
  if (FAILED(result) || !controller) {
    creation_failed(*state, "无法创建 WebView2 控件：" + hresult_text(result));
    return S_OK;
  }
  state->controller = com::Ref<ICoreWebView2Controller>::share(controller);
  if (FAILED(controller->get_CoreWebView2(state->webview.put())) || !state->webview) {
    creation_failed(*state, "WebView2 控件没有网页视图");
    return S_OK;
  }
  state->creation_failures = 0;
  configure_settings(*state);
  set_background(*state);
  add_handlers(*state);
  fit_webview(*state);
  show_webview(*state, !::IsIconic(state->window));
  focus_webview(*state);
  // Marks the page as shown by a window and gives alert and confirm the
  // window's own boxes (HOSTS.md). The script is in place only once its
  // registration has answered, so the page is opened then.
  const std::wstring script = widen(window_script(kVirtualHostOrigin, true));
  ICoreWebView2* webview = state->webview.get();
  const HRESULT added = webview->AddScriptToExecuteOnDocumentCreated(
      script.c_str(), com::callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
                          IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                          [state, webview](HRESULT, LPCWSTR) {
                            // A failed registration still opens the page: it
                            // knows its window from its origin.
                            if (state->webview.get() == webview) navigate(*state);
                            return S_OK;
                          })
                          .get());
  if (FAILED(added)) navigate(*state);
  return S_OK;
}

HRESULT on_environment_created(WindowState* state, HRESULT result, ICoreWebView2Environment* environment) {
  if (!state->window) return S_OK;
  if (FAILED(result) || !environment) {
    creation_failed(*state, "无法创建 WebView2 环境：" + hresult_text(result));
    return S_OK;
  }
  state->environment = com::Ref<ICoreWebView2Environment>::share(environment);
  const HRESULT started = environment->CreateCoreWebView2Controller(
      state->window, com::callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                         IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                         [state](HRESULT result, ICoreWebView2Controller* controller) {
                           return on_controller_created(state, result, controller);
                         })
                         .get());
  if (FAILED(started)) creation_failed(*state, "无法创建 WebView2 控件：" + hresult_text(started));
  return S_OK;
}

// Counts a process failure; false (and the window ended) when it is one too
// many for the last minute.
bool note_process_failure(WindowState& state) {
  const auto now = std::chrono::steady_clock::now();
  state.process_failures.push_back(now);
  while (!state.process_failures.empty() && now - state.process_failures.front() > kProcessFailureWindow) {
    state.process_failures.pop_front();
  }
  if (state.process_failures.size() < kProcessFailureLimit) return true;
  fail_window(state, {WindowFailureKind::Unstable,
                      "一分钟内第 " + std::to_string(state.process_failures.size()) + " 次出错"});
  return false;
}

// The page's last address on the window's own origin, else the start page:
// the web view of a browser process that ended answers nothing any more.
std::string current_route(const WindowState& state) {
  return state.route.empty() ? state.config.start_url : state.route;
}

}  // namespace

void start_webview(WindowState& state) {
  WindowState* raw = &state;
  const std::wstring data_dir = state.config.data_dir.wstring();
  const auto options = make_environment_options(kWebViewLanguage);
  const HRESULT result = state.loader.create_environment(
      nullptr, data_dir.c_str(), options.get(),
      com::callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
          IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
          [raw](HRESULT result, ICoreWebView2Environment* environment) {
            return on_environment_created(raw, result, environment);
          })
          .get());
  if (FAILED(result)) creation_failed(state, "无法创建 WebView2 环境：" + hresult_text(result));
}

void retry_webview(WindowState& state) {
  ::KillTimer(state.window, kCreationRetryTimer);
  if (state.window && !state.environment) start_webview(state);
}

void recover_from_process_failure(WindowState& state, COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  if (!state.window || !state.webview) return;
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED: {
      if (!note_process_failure(state)) return;
      // Every object of the old environment is dead: a new environment and
      // web view, on the route the page was on.
      state.open_url = current_route(state);
      state.notice = std::string(kReloadedNotice);
      close_webview(state);
      state.creation_began = std::chrono::steady_clock::now();
      state.creation_failures = 0;
      start_webview(state);
      return;
    }
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
      if (!note_process_failure(state)) return;
      state.notice = std::string(kReloadedNotice);
      state.webview->Reload();
      return;
    default:
      // A frame's, a utility's or the GPU's process: the runtime makes it
      // again itself, and the page goes on.
      return;
  }
}

void fit_webview(WindowState& state) {
  if (!state.controller || !state.window) return;
  RECT client{};
  ::GetClientRect(state.window, &client);
  state.controller->put_Bounds(client);
}

void focus_webview(WindowState& state) {
  if (state.controller) state.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void show_webview(WindowState& state, bool visible) {
  if (state.controller) state.controller->put_IsVisible(visible ? TRUE : FALSE);
}

void close_webview(WindowState& state) {
  finish_pending(state);
  if (state.controller) state.controller->Close();
  state.webview = {};
  state.controller = {};
  state.environment = {};
}

}  // namespace zf
