#include "desktop/src/window/webview2/webview_desktop.hpp"

#include <windows.h>
#include <shlobj.h>

#include <fmt/format.h>

#include <optional>

#include "core/util/wide_text.hpp"
#include "desktop/src/lib/config.hpp"
#include "desktop/src/lib/dispatcher.hpp"
#include "desktop/src/lib/single_instance.hpp"
#include "desktop/src/page/page_files.hpp"
#include "desktop/src/window/webview2/webview2_loader.hpp"

namespace zf {
namespace {

std::optional<std::filesystem::path> local_app_data() {
  PWSTR folder = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder);
  std::optional<std::filesystem::path> path;
  if (SUCCEEDED(result) && folder && *folder) path = std::filesystem::path(folder);
  ::CoTaskMemFree(folder);
  return path;
}

Expected<WebViewWindowConfig, std::string> make_config(const DesktopHooks& hooks) {
  WebViewWindowConfig config;
  config.title = std::string(config::kMainWindowTitle);
  config.width = config::kWindowWidth;
  config.height = config::kWindowHeight;
  config.min_width = config::kWindowMinWidth;
  config.min_height = config::kWindowMinHeight;
  config.content_security_policy = hooks.routes.content_security_policy.empty() ? content_security_policy()
                                                                               : hooks.routes.content_security_policy;
  config.start_url = std::string(kVirtualHostOrigin) + "/";
  config.open_url = hooks.open_url;
  config.routes = hooks.routes;
  if (!config.routes.open_url) config.routes.open_url = hooks.open_url;
  config.routes.content_security_policy = config.content_security_policy;
  if (config.routes.app_version.empty()) config.routes.app_version = std::string(config::app_version());
#ifdef NDEBUG
  config.developer_tools = false;
#else
  config.developer_tools = true;
#endif
  if (!hooks.data_dir.empty()) {
    config.data_dir = hooks.data_dir;
  } else if (auto base = local_app_data()) {
    config.data_dir = *base / std::string(config::kIdentifier);
  } else {
    return make_unexpected(std::string("找不到当前用户的 LocalAppData 文件夹，无法保存网页视图的数据"));
  }
  config.loader_path = hooks.loader_path.empty() ? loader_beside_executable() : hooks.loader_path;
  return config;
}

void show_box(const std::string& text, UINT flags, int* answer) {
  const std::wstring body = widen(text);
  const std::wstring title = widen(std::string(config::kMainWindowTitle));
  const int chosen = ::MessageBoxW(nullptr, body.c_str(), title.c_str(), flags | MB_SETFOREGROUND);
  if (answer) *answer = chosen;
}

}  // namespace

std::string window_failure_question(const WindowFailure& failure) {
  switch (failure.kind) {
    case WindowFailureKind::NoRuntime:
      return fmt::format(
          "Zenfold 的窗口需要 Microsoft Edge WebView2 运行时，但这台电脑上没有找到它。\n\n详细信息：{}\n\n"
          "要打开 WebView2 运行时的下载页面吗？安装后重新启动 Zenfold 即可使用窗口。\n\n"
          "在此之前，Zenfold 会在默认浏览器中打开。",
          failure.detail);
    case WindowFailureKind::NotCreated:
      return fmt::format("Zenfold 的窗口无法打开。\n\n详细信息：{}\n\n{}", failure.detail, kBrowserModeOffer);
    case WindowFailureKind::Unstable:
      break;
  }
  return fmt::format("网页视图接连出错，可以改用浏览器模式打开禅叠馆。\n\n详细信息：{}\n\n{}", failure.detail,
                     kBrowserModeOffer);
}

Expected<WebViewWindowConfig, std::string> build_window_config(const DesktopHooks& hooks) {
  struct Job {
    const DesktopHooks* hooks;
    std::optional<Expected<WebViewWindowConfig, std::string>> result;
  } job{&hooks, std::nullopt};
  HANDLE thread = ::CreateThread(
      nullptr, 8u << 20,
      [](LPVOID raw) -> DWORD {
        auto* job = static_cast<Job*>(raw);
        job->result = make_config(*job->hooks);
        return 0;
      },
      &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) return make_unexpected(std::string("unable to create thread with 8MiB stack"));
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  return std::move(*job.result);
}

int run_windows_desktop(DesktopHooks hooks) {
  if (!hooks.ask) {
    hooks.ask = [](const std::string& text) {
      int answer = IDNO;
      show_box(text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1, &answer);
      return answer == IDYES;
    };
  }
  if (!hooks.tell) hooks.tell = [](const std::string& text) { show_box(text, MB_OK | MB_ICONERROR, nullptr); };

  auto start = claim_or_hand_over(hooks.instance_wait);
  if (auto* handed = std::get_if<HandOver>(&start)) {
    if (handed->outcome == HandOverOutcome::Shown) return 0;
    write_line_quietly(stderr, "Zenfold 已在运行，但没有应答: " + handed->detail);
    return 1;
  }
  auto instance = std::move(std::get<std::unique_ptr<InstanceClaim>>(start));

  auto config = build_window_config(hooks);
  if (!config) {
    write_line_quietly(stderr, "the generated window configuration failed during creation: " + config.error());
    hooks.tell("Zenfold 无法启动：" + config.error());
    return 101;
  }
  config->instance = instance.get();
  auto ran = run_webview_window(*config);
  if (ran) return 0;
  write_line_quietly(stderr, "Zenfold 桌面端启动失败: " + ran.error().detail);
  const bool yes = hooks.ask(window_failure_question(ran.error()));
  if (ran.error().kind == WindowFailureKind::NoRuntime) {
    // Whatever the answer, the browser mode follows.
    if (yes && hooks.open_url) (void)hooks.open_url(std::string(kRuntimeDownloadPage));
  } else if (!yes) {
    return 1;
  }
  instance.reset();
  if (!hooks.run_browser_mode) return 1;
  return hooks.run_browser_mode();
}

}  // namespace zf
