#pragma once
// The window's configuration record, built once at start-up before GTK is
// touched. Plain C++: nothing here needs a display.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/util/result.hpp"
#include "desktop/src/window/shared/navigation.hpp"

namespace zf {

class EarlyCommand;

struct WindowOptions {
  // WebDriver sessions may control the window (webkitgtk/webkitgtk_window.hpp).
  bool automation = false;
  // Load the page from this development server instead of the embedded
  // files; ZF_DEV_URL supplies it when no flag does.
  std::optional<std::string> dev_url;
  // The library, already being read since the program started; the page's
  // first request for it takes this answer (desktop/src/lib/early_command.hpp).
  std::shared_ptr<EarlyCommand> early_library;
};

struct WindowConfig {
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  std::string app_version;
  std::string icon_name;
  // The only origin the window shows and accepts bridge messages from, and
  // the address loaded at start.
  std::string page_origin;
  std::string start_url;
  bool embedded_page = true;
  std::string content_security_policy;
  // Per-user folders of the web view's storage, named after the identifier.
  std::string data_dir;
  std::string cache_dir;
  bool automation = false;
  // Context menu and inspector; only in builds without NDEBUG.
  bool developer_tools = false;
  // Composite the page with the graphics card. Off on machines without one,
  // where compositing runs through software GL and costs start-up time and
  // memory without making anything smoother.
  bool accelerated_compositing = true;
};

// The origin serving the embedded page through the window's custom scheme.
inline constexpr const char* kPageScheme = "zf";
inline constexpr const char* kPageOrigin = "zf://app";

// True when `dri_folder` (the kernel's graphics device folder) holds a render
// node ("renderD128" and so on), which is what GL drivers for a graphics card
// open; a machine without one has only software rendering.
bool has_gpu_render_node(const std::filesystem::path& dri_folder);

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

// The size the window opens at: the configured one, at most 90 % of the
// monitor's work area (when known) in each direction, and never below the
// minimum size.
WindowSize opening_window_size(const WindowConfig& config, std::optional<WindowSize> work_area);

// Builds the record from the compiled-in constants, the options and the
// environment (XDG_DATA_HOME, XDG_CACHE_HOME, HOME, ZF_DEV_URL). Fails when no
// data folder can be named or when the development address is not an http
// URL on localhost or 127.0.0.1.
Expected<WindowConfig, std::string> build_window_config(const WindowOptions& options);

// Runs build_window_config on a start-up thread with an 8 MiB stack and joins
// it. Fails with "unable to create thread with 8MiB stack" when the thread
// cannot be created.
Expected<WindowConfig, std::string> build_window_config_on_startup_thread(const WindowOptions& options);

}  // namespace zf
