#pragma once
// What the main window and its web view share (main_window_windows.cpp,
// webview_host_windows.cpp). Everything here is touched on the window's
// thread only, except `to_ui`, which any thread may post to.
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "desktop/src/lib/command_lanes.hpp"
#include "desktop/src/window/shared/work_queues.hpp"
#include "desktop/src/window/webview2/web_resource.hpp"
#include "desktop/src/window/webview2/window_placement.hpp"
#include "desktop/src/window/webview2/com_callback.hpp"
#include "desktop/src/window/webview2/webview2_loader.hpp"
#include "desktop/src/window/webview2/webview_window.hpp"

namespace zf {

// Posted to the main window when `to_ui` has closures to run.
inline constexpr UINT kRunPostedMessage = WM_APP + 1;
// Posted with a heap-allocated std::function<void()> that shows a dialog.
inline constexpr UINT kShowDialogMessage = WM_APP + 2;
// Posted when a later start asks the window to come to the front.
inline constexpr UINT kActivateMessage = WM_APP + 3;

// A request of the page waiting for its answer (webview_host_windows.cpp).
struct PendingResponse;

struct WindowState {
  WebViewWindowConfig config;
  WebView2Loader loader;
  HWND window = nullptr;
  // Closures from other threads, run on the window's thread in posting order.
  std::unique_ptr<OrderedHandOff> to_ui;
  // The page's routes, with the window's dialogs.
  std::unique_ptr<PageRoutes> routes;
  std::unique_ptr<ResourceRouter> router;
  com::Ref<ICoreWebView2Environment> environment;
  com::Ref<ICoreWebView2Controller> controller;
  com::Ref<ICoreWebView2> webview;
  // The frame of the window when last neither maximised nor minimised.
  std::optional<ScreenRect> normal_frame;
  // The page's requests whose answers are still on workers, by number; those
  // left when the window closes are finished then (close_webview).
  std::map<std::uint64_t, std::shared_ptr<PendingResponse>> pending;
  std::uint64_t next_pending = 0;
  // Set when the web view could not be created; ends the loop.
  std::optional<WindowFailure> failure;
};

// Starts creating the web view in `state.window` (asynchronously: the
// runtime answers through the message loop). Fails when the request cannot
// even be made.
Expected<void, WindowFailure> start_webview(WindowState& state);
// Fits the web view to the window's client area.
void fit_webview(WindowState& state);
// Gives the web view the keyboard focus.
void focus_webview(WindowState& state);
// Finishes the requests still waiting (503), then closes the web view
// (before the window goes).
void close_webview(WindowState& state);
// Ends the message loop with `failure`, closing the window.
void fail_window(WindowState& state, WindowFailure failure);

}  // namespace zf
