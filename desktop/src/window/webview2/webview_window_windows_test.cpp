// The window's real code under Wine, with webview2-double.dll standing in for
// WebView2Loader.dll and the runtime (Wine cannot run WebView2). A test
// thread plays the page; the window runs on the test's main thread.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/testing/temp_dir.hpp"
#include "core/util/json.hpp"
#include "core/util/wide_text.hpp"
#include "desktop/src/lib/config.hpp"
#include "desktop/src/lib/dispatcher.hpp"
#include "desktop/src/lib/early_command.hpp"
#include "desktop/src/page/page_files.hpp"
#include "desktop/src/server/browser_mode.hpp"
#include "desktop/src/window/webview2/testing/window_test_fixture.hpp"
#include "desktop/src/window/webview2/webview2_loader.hpp"
#include "desktop/src/window/webview2/webview_desktop.hpp"

namespace zf {
namespace {

using namespace zf::testing;

TEST_F(WebViewWindowTest, ShowsThePageAnswersThroughTheHandlerAndEndsWithZeroWhenClosed) {
  ASSERT_NE(double_.module, nullptr);
  double_.set_runtime_installed(1);
  std::thread page([this] {
    ASSERT_EQ(double_.wait_for_navigation(kWait), 1);
    HWND window = double_.parent_window();
    // The page's entry document, with the security policy.
    const auto document = double_.request("GET", "/");
    EXPECT_EQ(document.status, 200);
    EXPECT_NE(document.headers.find("Content-Security-Policy: " + content_security_policy()), std::string::npos)
        << document.headers;
    EXPECT_NE(document.body.find("<html"), std::string::npos);
    // A command reaches the dispatcher and answers through the deferral.
    const auto info = double_.request("POST", "/v1/commands/core_info", "{}");
    EXPECT_EQ(info.status, 200);
    EXPECT_EQ(info.body, R"({"version":"0.1.0","stage":"S1"})");
    const auto progress = double_.request("GET", "/v1/update/progress?after=0");
    EXPECT_EQ(progress.status, 200);
    EXPECT_NE(progress.body.find("\"next\""), std::string::npos) << progress.body;
    // The shell's own operations: the version, and a confirmation in a real
    // message box, answered OK by another thread.
    EXPECT_EQ(double_.request("POST", "/v1/shell/version", "{}").body, "\"9.9.9-test\"");
    std::string confirm_text;
    std::thread presser([&confirm_text] { confirm_text = answer_message_box(IDOK); });
    const auto confirmed = double_.request("POST", "/v1/shell/confirm", R"({"text":"要删除这个导入文件吗？"})");
    presser.join();
    EXPECT_EQ(confirmed.status, 200);
    EXPECT_EQ(confirmed.body, "true");
    EXPECT_EQ(confirm_text, "要删除这个导入文件吗？");
    EXPECT_EQ(double_.request("GET", "/assets/missing.js").status, 404);
    // The window's own pages stay; another site is cancelled, and a link
    // that asks for a new window goes to the default browser instead.
    EXPECT_EQ(double_.navigation_starting("https://app.zenfold.example/library", 1, kWait), 0);
    EXPECT_EQ(double_.navigation_starting("https://store.steampowered.com/app/570/", 1, kWait), 1);
    EXPECT_EQ(double_.new_window_requested("https://store.steampowered.com/app/570/", 1, kWait), 1);
    EXPECT_EQ(double_.new_window_requested("https://example.com/popup", 0, kWait), 1);
    // The editing items stay in a text field; plain text gets no menu.
    EXPECT_EQ(double_.context_menu(true, false), std::make_pair(0, std::string("cut,copy,paste,selectAll")));
    EXPECT_EQ(double_.context_menu(false, false), std::make_pair(1, std::string()));
    // Opened at the configured size (96 DPI under Wine).
    RECT client{};
    ::GetClientRect(window, &client);
    EXPECT_EQ(client.right - client.left, config::kWindowWidth);
    EXPECT_EQ(client.bottom - client.top, config::kWindowHeight);
    // A second start brings this window to the front and ends at once.
    ::ShowWindow(window, SW_MINIMIZE);
    EXPECT_EQ(run_windows_desktop(hooks()), 0);
    EXPECT_TRUE(eventually([window] { return !::IsIconic(window); }));
    ::PostMessageW(window, WM_CLOSE, 0, 0);
  });
  const int status = run_windows_desktop(hooks());
  page.join();
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(browser_mode_ran_);
  EXPECT_TRUE(eventually([this] { return !opened().empty(); }));
  EXPECT_EQ(opened(), std::vector<std::string>{"https://store.steampowered.com/app/570/"});

  const std::string calls = double_.calls();
  for (const std::string& call :
       {"CreateCoreWebView2EnvironmentWithOptions browserFolder= userDataFolder=" + narrow((dir_.path() / "com.zenfold.desktop").wstring()) +
            " language=zh-CN",
        std::string("Settings.put_AreDevToolsEnabled 0"), std::string("Settings.put_IsStatusBarEnabled 0"),
        std::string("Settings.put_AreBrowserAcceleratorKeysEnabled 0"), std::string("Settings.put_IsWebMessageEnabled 0"),
        std::string("WebView.AddWebResourceRequestedFilterWithRequestSourceKinds https://app.zenfold.example/* 0 4294967295"),
        std::string("WebView.add_DownloadStarting"), std::string("WebView.add_ContextMenuRequested"),
        "Controller.put_Bounds " + std::to_string(config::kWindowWidth) + "x" + std::to_string(config::kWindowHeight),
        std::string("Controller.put_IsVisible 1"), std::string("WebView.Navigate https://app.zenfold.example/"),
        std::string("GetDeferral"), std::string("Controller.Close")}) {
    // (The document script's line is checked below.)
    EXPECT_NE(calls.find(call + "\n"), std::string::npos) << call << "\nin:\n" << calls;
  }
  EXPECT_NE(calls.find("WebView.AddScriptToExecuteOnDocumentCreated "), std::string::npos) << calls;
  // The page's background before it paints (the light theme: Wine's
  // registry has no AppsUseLightTheme).
  EXPECT_NE(calls.find("Controller.put_DefaultBackgroundColor #fff4f6f9\n"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("violation"), std::string::npos) << calls;
  // The placement is remembered for the next start.
  std::ifstream placement(dir_.path() / "com.zenfold.desktop" / "window-placement.txt");
  std::stringstream text;
  text << placement.rdbuf();
  EXPECT_TRUE(text.str().starts_with("zenfold-window 2 ")) << text.str();
}

TEST_F(WebViewWindowTest, WithoutTheRuntimeOffersTheDownloadPageAndStartsTheBrowserMode) {
  ASSERT_NE(double_.module, nullptr);
  double_.set_runtime_installed(0);
  const int status = run_windows_desktop(hooks());
  double_.set_runtime_installed(1);
  EXPECT_EQ(status, 7);
  EXPECT_TRUE(browser_mode_ran_);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_TRUE(asked_[0].starts_with("Zenfold 的窗口需要 Microsoft Edge WebView2 运行时，但这台电脑上没有找到它。")) << asked_[0];
  EXPECT_NE(asked_[0].find("要打开 WebView2 运行时的下载页面吗？"), std::string::npos);
  EXPECT_EQ(opened(), std::vector<std::string>{std::string(kRuntimeDownloadPage)});
}

// One instance per session, whichever kind starts first: a browser mode
// started while the window runs (zenfold.exe browser, another process)
// brings the window to the front and ends.
TEST_F(WebViewWindowTest, ABrowserModeStartedLaterBringsTheRunningWindowToTheFront) {
  ASSERT_NE(double_.module, nullptr);
  double_.set_runtime_installed(1);
  int second = -3;
  bool restored = false;
  std::thread page([&] {
    ASSERT_EQ(double_.wait_for_navigation(kWait), 1);
    HWND window = double_.parent_window();
    ::ShowWindow(window, SW_MINIMIZE);
    second = run_program(L"browser");
    restored = eventually([window] { return !::IsIconic(window); });
    ::PostMessageW(window, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(run_windows_desktop(hooks()), 0);
  page.join();
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(restored);
  EXPECT_FALSE(browser_mode_ran_);
}

// ... and a window started while a browser mode serves (zenfold.exe without
// arguments, another process) has it open a new page and ends.
TEST_F(WebViewWindowTest, AWindowStartedLaterHasTheRunningBrowserModeOpenAPage) {
  std::mutex lock;
  std::vector<std::string> pages;
  BrowserModeOptions options;
  options.presence.idle_limit = std::chrono::seconds(60);
  options.presence.heartbeat = heartbeat_for(options.presence.idle_limit);
  options.open_page = [&](const std::string& url) -> Expected<void, std::string> {
    std::lock_guard<std::mutex> hold(lock);
    pages.push_back(url);
    return {};
  };
  options.instance_file = dir_.path() / "state" / "browser-mode.json";
  options.session_instance = true;
  BrowserMode mode(std::move(options));
  auto served = std::async(std::launch::async, [&mode] { return mode.run(); });
  auto opened = [&] {
    std::lock_guard<std::mutex> hold(lock);
    return pages.size();
  };
  ASSERT_TRUE(eventually([&] { return opened() == 1; }));
  EXPECT_EQ(run_program(L""), 0);
  EXPECT_EQ(opened(), 2u);
  mode.stop();
  EXPECT_EQ(served.get(), 0);
  std::lock_guard<std::mutex> hold(lock);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(pages[1].starts_with("http://127.0.0.1:")) << pages[1];
  EXPECT_NE(pages[0], pages[1]);
}

// An environment that fails at once, every time: after the retries the
// question (a real box, answered Yes) names the error and offers the browser
// mode, never the runtime's download; the window's end must not close it.
TEST_F(WebViewWindowTest, ACreationThatKeepsFailingOffersTheBrowserModeNotTheRuntime) {
  ASSERT_NE(double_.module, nullptr);
  double_.set_environment_result(E_ACCESSDENIED);
  DesktopHooks with_box = hooks();
  with_box.ask = nullptr;
  std::string shown;
  std::thread answerer([&shown] { shown = answer_message_box(IDYES); });
  const auto began = std::chrono::steady_clock::now();
  const int status = run_windows_desktop(with_box);
  const auto took = std::chrono::steady_clock::now() - began;
  answerer.join();
  EXPECT_EQ(status, 7);
  EXPECT_TRUE(browser_mode_ran_);
  EXPECT_TRUE(shown.starts_with("Zenfold 的窗口无法打开。")) << shown;
  EXPECT_NE(shown.find("无法创建 WebView2 环境：0x80070005"), std::string::npos) << shown;
  EXPECT_NE(shown.find(std::string(kBrowserModeOffer)), std::string::npos) << shown;
  EXPECT_EQ(shown.find("下载"), std::string::npos) << shown;
  EXPECT_TRUE(opened().empty());
  EXPECT_GE(took, std::chrono::seconds(4));
  EXPECT_GE(count_of(double_.calls(), "CreateCoreWebView2EnvironmentWithOptions browserFolder="), 4u);
}

// Answered No, the window's failure ends the program without the browser mode.
TEST_F(WebViewWindowTest, AControllerThatNeverComesEndsWithoutTheBrowserModeWhenDeclined) {
  ASSERT_NE(double_.module, nullptr);
  double_.fail_creation(1, static_cast<HRESULT>(0x8007139F), 1000);
  DesktopHooks declining = hooks();
  declining.ask = [this](const std::string& text) {
    std::lock_guard<std::mutex> hold(lock_);
    asked_.push_back(text);
    return false;
  };
  EXPECT_EQ(run_windows_desktop(declining), 1);
  EXPECT_FALSE(browser_mode_ran_);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_NE(asked_[0].find("无法创建 WebView2 控件：0x8007139F"), std::string::npos) << asked_[0];
  EXPECT_EQ(asked_[0].find("运行时"), std::string::npos) << asked_[0];
}

// A request whose answer is still on a worker when the window closes is
// finished then (its deferral completed); the late answer is dropped.
TEST_F(WebViewWindowTest, ARequestStillWaitingWhenTheWindowClosesIsFinished) {
  ASSERT_NE(double_.module, nullptr);
  double_.set_runtime_installed(1);
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  DesktopHooks slow = hooks();
  slow.routes.early_library = std::make_shared<EarlyCommand>("library", [gate](Responder respond) {
    gate.wait();
    respond(CommandReply{ReplyKind::Success, "{}"});
  });
  std::size_t completed_before = 0;
  std::thread page([&] {
    ASSERT_EQ(double_.wait_for_navigation(kWait), 1);
    EXPECT_EQ(double_.request("POST", "/v1/commands/library", "{}", 500).status, -1);
    completed_before = count_of(double_.calls(), "Deferral.Complete\n");
    ::PostMessageW(double_.parent_window(), WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(run_windows_desktop(slow), 0);
  page.join();
  const std::string calls = double_.calls();
  EXPECT_EQ(count_of(calls, "Deferral.Complete\n"), completed_before + 1) << calls;
  const auto finished = calls.rfind("Deferral.Complete\n");
  ASSERT_NE(finished, std::string::npos);
  EXPECT_LT(finished, calls.rfind("Controller.Close\n")) << calls;
  release.set_value();
  ::Sleep(300);
}

// The real message box: a second thread finds it, reads its text and
// answers No.
TEST_F(WebViewWindowTest, TheMessageBoxShowsTheQuestionAndNoSkipsTheDownloadPage) {
  ASSERT_NE(double_.module, nullptr);
  double_.set_runtime_installed(0);
  DesktopHooks with_box = hooks();
  with_box.ask = nullptr;
  std::string shown;
  std::thread answerer([&shown] { shown = answer_message_box(IDNO); });
  const int status = run_windows_desktop(with_box);
  answerer.join();
  double_.set_runtime_installed(1);
  EXPECT_EQ(status, 7);
  EXPECT_NE(shown.find("Microsoft Edge WebView2 运行时"), std::string::npos) << shown;
  EXPECT_TRUE(opened().empty());
}

// The real loader, as the build puts it beside the program: it loads and
// answers the runtime question (under Wine: no runtime).
TEST(WebView2Loader, TheShippedLoaderLoadsAndAnswersWhetherARuntimeIsInstalled) {
  auto loader = load_webview2_loader(beside_test(L"WebView2Loader.dll"));
  ASSERT_TRUE(loader) << loader.error();
  auto version = installed_runtime_version(*loader);
  if (!version) {
    EXPECT_TRUE(version.error().starts_with("没有找到 WebView2 运行时")) << version.error();
  }
}

TEST(WebView2Loader, AMissingLoaderIsAFailureNotACrash) {
  auto loader = load_webview2_loader(beside_test(L"no-such-loader.dll"));
  ASSERT_FALSE(loader);
  EXPECT_TRUE(loader.error().starts_with("无法加载 no-such-loader.dll")) << loader.error();
}

}  // namespace
}  // namespace zf
