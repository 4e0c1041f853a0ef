// The window against the double where the real runtime differs from an
// obliging stand-in: script registration that takes time, filters that
// decide what reaches the window, creation that fails while a previous run
// ends, processes that fail, events that must return before anything waits.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "desktop/src/window/webview2/testing/window_test_fixture.hpp"
#include "desktop/src/window/webview2/window_state.hpp"

namespace zf {
namespace {

using namespace zf::testing;

// The page's document is created only once the window's script is in place,
// however long its registration takes, and the filter covers the requests of
// the page's workers as well.
TEST_F(WebViewWindowTest, ASlowScriptRegistrationStillOpensThePageWithTheScript) {
  ASSERT_NE(double_.module, nullptr);
  double_.set_script_delay(1500);
  std::thread page([this] {
    ASSERT_EQ(double_.wait_for_navigation(kWait), 1);
    EXPECT_EQ(double_.document_had_script(), 1);
    const auto worker = double_.request_from(COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER, "POST",
                                             "/v1/commands/core_info", "{}");
    EXPECT_EQ(worker.status, 200) << worker.body;
    ::PostMessageW(double_.parent_window(), WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(run_windows_desktop(hooks()), 0);
  page.join();
  const std::string calls = double_.calls();
  const auto registered = line_at(calls, "WebView.script registered");
  ASSERT_NE(registered, std::string::npos) << calls;
  EXPECT_LT(registered, line_at(calls, "WebView.Navigate https://app.zenfold.example/")) << calls;
  EXPECT_EQ(calls.find("violation"), std::string::npos) << calls;
}

// A runtime without the filter by request source gets the frames' filter;
// its workers' requests then never reach the window (and the page, knowing
// its window from its origin, starts none).
TEST_F(WebViewWindowTest, AnOlderRuntimeGetsTheFramesFilter) {
  ASSERT_NE(double_.module, nullptr);
  double_.set_webview_version(11);
  std::thread page([this] {
    ASSERT_EQ(double_.wait_for_navigation(kWait), 1);
    EXPECT_EQ(double_.request("GET", "/").status, 200);
    EXPECT_EQ(double_.request_from(COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER, "GET", "/").status, -2);
    ::PostMessageW(double_.parent_window(), WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(run_windows_desktop(hooks()), 0);
  page.join();
  EXPECT_NE(line_at(double_.calls(), "WebView.AddWebResourceRequestedFilter https://app.zenfold.example/* 0"),
            std::string::npos);
}

// The restart after an update: the previous run's browser processes are still
// ending, and creation fails a few times before it works.
TEST_F(WebViewWindowTest, ACreationThatFailsWhileTheLastRunEndsIsRetriedAndOpens) {
  ASSERT_NE(double_.module, nullptr);
  double_.fail_creation(0, static_cast<HRESULT>(0x800700AA), 2);
  std::thread page([this] {
    ASSERT_EQ(double_.wait_for_navigation(kWait), 1);
    EXPECT_EQ(double_.request("POST", "/v1/commands/core_info", "{}").status, 200);
    ::PostMessageW(double_.parent_window(), WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(run_windows_desktop(hooks()), 0);
  page.join();
  EXPECT_TRUE(asked_.empty());
  EXPECT_FALSE(browser_mode_ran_);
  EXPECT_EQ(double_.count("CreateCoreWebView2EnvironmentWithOptions failed"), 2);
  EXPECT_EQ(count_of(double_.calls(), "CreateCoreWebView2EnvironmentWithOptions browserFolder="), 3u);
}

// The browser process's end: a new environment and web view, the page back on
// the route it was on, with the notice.
TEST_F(WebViewWindowTest, ABrowserProcessFailureMakesTheWebViewAnewOnTheSameRoute) {
  ASSERT_NE(double_.module, nullptr);
  const std::string route = std::string(kVirtualHostOrigin) + "/library?sort=name";
  std::thread page([&] {
    ASSERT_EQ(double_.wait_for_navigation(kWait), 1);
    ASSERT_EQ(double_.set_source(route.c_str(), kWait), 1);
    ASSERT_EQ(double_.process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, kWait), 1);
    EXPECT_TRUE(eventually([&] { return line_at(double_.calls(), "WebView.Navigate " + route) != std::string::npos; }));
    ASSERT_EQ(double_.wait_for_navigation(kWait), 1);
    EXPECT_EQ(double_.request("POST", "/v1/commands/core_info", "{}").status, 200);
    EXPECT_TRUE(eventually([this] { return double_.calls().find(std::string(kReloadedNotice)) != std::string::npos; }));
    ::PostMessageW(double_.parent_window(), WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(run_windows_desktop(hooks()), 0);
  page.join();
  EXPECT_TRUE(asked_.empty());
  const std::string calls = double_.calls();
  EXPECT_EQ(count_of(calls, "CreateCoreWebView2EnvironmentWithOptions browserFolder="), 2u) << calls;
  EXPECT_EQ(calls.find("violation"), std::string::npos) << calls;
}

// A renderer that ends or hangs is reloaded with the notice; the third
// failure within a minute ends the window with the browser mode offered.
TEST_F(WebViewWindowTest, RendererFailuresReloadAndTheThirdInAMinuteOffersTheBrowserMode) {
  ASSERT_NE(double_.module, nullptr);
  std::thread page([this] {
    ASSERT_EQ(double_.wait_for_navigation(kWait), 1);
    ASSERT_EQ(double_.process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, kWait), 1);
    EXPECT_TRUE(eventually([this] { return double_.count("WebView.Reload") == 1; }));
    EXPECT_TRUE(eventually([this] { return double_.calls().find(std::string(kReloadedNotice)) != std::string::npos; }));
    ASSERT_EQ(double_.process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE, kWait), 1);
    EXPECT_TRUE(eventually([this] { return double_.count("WebView.Reload") == 2; }));
    ASSERT_EQ(double_.process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, kWait), 1);
  });
  EXPECT_EQ(run_windows_desktop(hooks()), 7);
  page.join();
  EXPECT_TRUE(browser_mode_ran_);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_TRUE(asked_[0].starts_with("网页视图接连出错，可以改用浏览器模式打开禅叠馆。")) << asked_[0];
  EXPECT_EQ(double_.count("WebView.Reload"), 2);
  EXPECT_TRUE(opened().empty());
}

// The opener may run a message loop of its own: it runs only after the event
// that asked for it returned, and never on the window's thread. Its answers to
// the page stay as documented.
TEST_F(WebViewWindowTest, OpenersRunAfterTheirEventsReturned) {
  ASSERT_NE(double_.module, nullptr);
  std::thread page([this] {
    ASSERT_EQ(double_.wait_for_navigation(kWait), 1);
    double_.note("test: open_url");
    const auto answer = double_.request("POST", "/v1/shell/open_url", R"({"url":"https://example.com/a"})");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "null");
    const auto refused = double_.request("POST", "/v1/shell/open_url", R"({"url":"https://example.com/fails"})");
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body, "\"没有程序可以打开这个链接\"");
    double_.note("test: new window");
    EXPECT_EQ(double_.new_window_requested("https://example.com/b", 1, kWait), 1);
    EXPECT_TRUE(eventually([this] { return opened().size() == 3; }));
    ::PostMessageW(double_.parent_window(), WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(run_windows_desktop(hooks()), 0);
  page.join();
  const std::string calls = double_.calls();
  const auto asked = line_at(calls, "test: open_url");
  const auto returned = line_at(calls, "event WebResourceRequested returned", asked);
  ASSERT_NE(returned, std::string::npos) << calls;
  EXPECT_LT(returned, line_at(calls, "opener https://example.com/a")) << calls;
  const auto window_asked = line_at(calls, "test: new window");
  const auto window_returned = line_at(calls, "event NewWindowRequested returned", window_asked);
  ASSERT_NE(window_returned, std::string::npos) << calls;
  EXPECT_LT(window_returned, line_at(calls, "opener https://example.com/b")) << calls;
  EXPECT_FALSE(opened_on_window_thread_);
}

// Hidden while minimised; requests that come all at once are all answered,
// each deferral completed once, on the window's thread.
TEST_F(WebViewWindowTest, MinimisedHidesTheWebViewAndABurstOfRequestsIsAnswered) {
  ASSERT_NE(double_.module, nullptr);
  std::thread page([this] {
    ASSERT_EQ(double_.wait_for_navigation(kWait), 1);
    HWND window = double_.parent_window();
    const int hidden = double_.count("Controller.put_IsVisible 0");
    ::ShowWindow(window, SW_MINIMIZE);
    EXPECT_TRUE(eventually([&] { return double_.count("Controller.put_IsVisible 0") > hidden; }));
    const int shown = double_.count("Controller.put_IsVisible 1");
    ::ShowWindow(window, SW_RESTORE);
    EXPECT_TRUE(eventually([&] { return double_.count("Controller.put_IsVisible 1") > shown; }));
    std::vector<std::string> lines;
    for (int i = 0; i < 8; ++i) {
      lines.push_back("POST /v1/commands/core_info {}");
      lines.push_back("GET /");
    }
    EXPECT_EQ(double_.burst(lines), "200 200 200 200 200 200 200 200 200 200 200 200 200 200 200 200");
    ::PostMessageW(window, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(run_windows_desktop(hooks()), 0);
  page.join();
  const std::string calls = double_.calls();
  EXPECT_EQ(calls.find("violation"), std::string::npos) << calls;
}

}  // namespace
}  // namespace zf
