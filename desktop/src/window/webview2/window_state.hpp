#pragma once
// What the main window and its web view share (main_window_windows.cpp,
// webview_host_windows.cpp). Everything here is touched on the window's
// thread only, except `to_ui`, which any thread may post to.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <deque>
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
// The timer of the next attempt to create the web view (retry_creation).
inline constexpr UINT_PTR kCreationRetryTimer = 1;

// How long creation failures are retried: a program started again at once
// (after an update) meets the previous one's browser processes still ending
// (0x800700AA, 0x8007139F), which takes a few seconds.
inline constexpr std::chrono::seconds kCreationRetryWindow{5};
// Failures of the web view's processes this close together end the window.
inline constexpr std::chrono::minutes kProcessFailureWindow{1};
inline constexpr std::size_t kProcessFailureLimit = 3;
// What the page shows once the window reloaded it after a failure.
inline constexpr std::string_view kReloadedNotice = "页面出错，已重新载入。";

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
  // Builds the answers' bodies (page files un-gzipped, response streams)
  // off the window's thread.
  std::unique_ptr<WorkerPool> answer_workers;
  // The address the next web view opens: the start page, or the route the
  // page was on when its browser process ended.
  std::string open_url;
  // The page's address as last reported (SourceChanged, which also follows
  // the page's own route changes), when on the window's origin.
  std::string route;
  // When the current round of creation attempts began, and how many failed.
  std::chrono::steady_clock::time_point creation_began;
  unsigned creation_failures = 0;
  // The web view's process failures of the last minute.
  std::deque<std::chrono::steady_clock::time_point> process_failures;
  // Shown in the page once the document the window reloaded has loaded.
  std::optional<std::string> notice;
  // True while the window takes its first place: the DPI change that the
  // move to the remembered monitor may bring keeps the size placed.
  bool placing = false;
  // The system's app theme is dark (AppsUseLightTheme 0).
  bool dark_theme = false;
  // The frame of the window when last neither maximised nor minimised.
  std::optional<ScreenRect> normal_frame;
  // The page's requests whose answers are still on workers, by number; those
  // left when the window closes are finished then (close_webview).
  std::map<std::uint64_t, std::shared_ptr<PendingResponse>> pending;
  std::uint64_t next_pending = 0;
  // Set when the web view could not be created; ends the loop.
  std::optional<WindowFailure> failure;
};

// The page's background in either theme (its --zf-bg token), shown by the
// web view before the page paints.
inline COLORREF page_background(bool dark) { return dark ? RGB(0x1b, 0x1e, 0x23) : RGB(0xf4, 0xf6, 0xf9); }

// Starts creating the environment and the web view in `state.window`
// (asynchronously: the runtime answers through the message loop), then
// registers the document script and only then opens `state.open_url`. A
// creation that fails is retried with a growing pause for
// kCreationRetryWindow from `state.creation_began`; after that the window
// ends with a NotCreated failure naming the last error.
void start_webview(WindowState& state);
// The next attempt, when the retry timer fires.
void retry_webview(WindowState& state);
// Fits the web view to the window's client area.
void fit_webview(WindowState& state);
// Gives the web view the keyboard focus.
void focus_webview(WindowState& state);
// The colour the web view shows before the page paints: the page's
// background in the system's app theme (`state.dark_theme`), so a dark-theme
// user sees no white flash.
void set_background(WindowState& state);
// Shows or hides the web view with the window (hidden while minimised).
void show_webview(WindowState& state, bool visible);
// Finishes the requests still waiting (503), then closes the web view
// (before the window goes, or before it is made anew).
void close_webview(WindowState& state);
// The web view's event handlers (webview_events_windows.cpp).
void add_handlers(WindowState& state);
// A failure of the web view's processes: the browser process's end makes the
// environment and web view anew on the page's route, a renderer's end or
// hang reloads the page with kReloadedNotice; the third within
// kProcessFailureWindow ends the window (WindowFailureKind::Unstable).
void recover_from_process_failure(WindowState& state, COREWEBVIEW2_PROCESS_FAILED_KIND kind);
// Finishes every request still waiting with a 503 (close_webview).
void finish_pending(WindowState& state);
// Ends the message loop with `failure`, closing the window.
void fail_window(WindowState& state, WindowFailure failure);

}  // namespace zf
