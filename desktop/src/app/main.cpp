// The zenfold executable: the window by default, or one of the other fronts
// of the same dispatcher (invoke, serve, browser). A build without a window
// (Windows without the WebView2 SDK) starts the browser mode instead. On
// Linux the window's libraries (GTK, WebKit) and the server's (cpp-httplib)
// are loaded only with their modules; libcurl only on the first network
// request.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/memory.hpp"
#include "desktop/demo/demo_env.hpp"
#include "desktop/src/app/serve_front.hpp"
#include "desktop/src/lib/cli.hpp"
#include "desktop/src/lib/config.hpp"
#include "desktop/src/lib/dispatcher.hpp"
#include "desktop/src/lib/early_command.hpp"
#include "desktop/src/lib/process_start.hpp"
#include "desktop/src/lib/user_notice.hpp"
#ifdef ZF_WITH_WINDOW
#include "desktop/src/app/window_loader.hpp"
#include "desktop/src/window/shared/window_config.hpp"
#endif

namespace {

// `zenfold [window options]`: parses the options of the window and runs it.
int run_window(const std::vector<std::string>& args) {
#ifdef ZF_WITH_WINDOW
  zf::WindowOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--automation") {
      options.automation = true;
    } else if (arg == "--dev") {
      options.dev_url = std::string(zf::config::kDevServerUrl);
    } else if (arg.starts_with("--dev=")) {
      options.dev_url = arg.substr(6);
    }
    // Further window options (such as the bundled demo machine) are parsed here.
    else {
      std::fprintf(stderr, "zenfold: unknown option %s\n", arg.c_str());
      std::fputs(zf::usage_text().c_str(), stderr);
      return 64;
    }
  }
  // The options were checked above, so that a mistyped one is reported
  // without loading the window's libraries.
  zf::keep_large_blocks_apart();
  // The page's first request is for the library: reading it begins now, on a
  // thread of its own, while the window's libraries load and the page starts.
  options.early_library = std::make_shared<zf::EarlyCommand>("library", [](zf::Responder respond) {
    zf::DispatchEnvironment environment;
    environment.log = [](std::string_view line) { zf::write_line_quietly(stdout, line); };
    zf::dispatch_command("library", zf::Json::object(), std::move(respond), environment);
    zf::release_free_memory();
  });
  const auto status = zf::run_window_module(options);
  if (!status) {
    // The page still opens, in the browser.
    zf::tell_user("禅叠馆窗口无法打开，改用浏览器打开", status.error());
    return zf::run_browser_front(0, nullptr);
  }
  // Worker threads may still be finishing a command of the closed window;
  // leave without running static destructors under them.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(*status);
#else
  // No window here: the page opens in the default browser instead.
  std::vector<char*> rest;
  for (const std::string& arg : args) rest.push_back(const_cast<char*>(arg.c_str()));
  zf::keep_large_blocks_apart();
  return zf::run_browser_front(static_cast<int>(rest.size()), rest.data());
#endif
}

}  // namespace

int main(int argc, char** argv) {
  zf::prepare_standard_streams();
  std::vector<std::string> args = zf::command_line_arguments(argc, argv);
  // `--demo` first points the readers at the bundled demo machine; the rest
  // of the command line then runs as usual (the window by default).
  if (!args.empty() && args.front() == "--demo") {
    if (auto failure = zf::demo::enter_demo_mode()) {
      std::fprintf(stderr, "%s\n", failure->c_str());
      return 1;
    }
    args.erase(args.begin());
  }
  if (!args.empty()) {
    const std::string& first = args.front();
    if (first == "--version" || first == "-V") {
      std::printf("%s %s\n", zf::config::kProductName.data(), zf::config::app_version().data());
      return 0;
    }
    if (first == "--help" || first == "-h") {
      std::fputs(zf::usage_text().c_str(), stdout);
      return 0;
    }
    if (first == "invoke") {
      // One command, then the process ends: its memory is filled once.
      zf::prefer_huge_pages_for_heap(std::size_t{64} << 20);
      return zf::run_invoke(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (first == "serve") {
      zf::keep_large_blocks_apart();
      std::vector<char*> rest;
      for (auto it = args.begin() + 1; it != args.end(); ++it) rest.push_back(it->data());
      return zf::run_serve_front(static_cast<int>(rest.size()), rest.data());
    }
    if (first == "browser") {
      zf::keep_large_blocks_apart();
      std::vector<char*> rest;
      for (auto it = args.begin() + 1; it != args.end(); ++it) rest.push_back(it->data());
      return zf::run_browser_front(static_cast<int>(rest.size()), rest.data());
    }
  }
  return run_window(args);
}
