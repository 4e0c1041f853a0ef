#include "desktop/src/window/shared/window_config.hpp"

#include <algorithm>

#include <pthread.h>

#include <string_view>

#include "core/util/env.hpp"
#include "core/util/utf8.hpp"
#include "desktop/src/lib/config.hpp"
#include "desktop/src/page/page_files.hpp"

namespace zf {
namespace {

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback under HOME.
Expected<std::string, std::string> xdg_folder(const char* variable, std::string_view home_relative) {
  if (auto value = env_var(variable); value && !value->empty() && value->front() == '/') return *value;
  auto home = env_var_nonblank("HOME");
  if (!home || home->front() != '/') {
    return make_unexpected(std::string(variable) + " and HOME are unset; no folder for the web view's data");
  }
  return *home + "/" + std::string(home_relative);
}

}  // namespace

WindowSize opening_window_size(const WindowConfig& config, std::optional<WindowSize> work_area) {
  WindowSize size{config.width, config.height};
  if (work_area && work_area->width > 0 && work_area->height > 0) {
    size.width = std::min(size.width, work_area->width * 9 / 10);
    size.height = std::min(size.height, work_area->height * 9 / 10);
  }
  return {std::max(size.width, config.min_width), std::max(size.height, config.min_height)};
}

Expected<WindowConfig, std::string> build_window_config(const WindowOptions& options) {
  WindowConfig config;
  config.title = std::string(config::kMainWindowTitle);
  config.width = config::kWindowWidth;
  config.height = config::kWindowHeight;
  config.min_width = config::kWindowMinWidth;
  config.min_height = config::kWindowMinHeight;
  config.app_version = std::string(config::app_version());
  config.icon_name = std::string(config::kIdentifier);
  config.content_security_policy = content_security_policy();
  config.automation = options.automation;
#ifdef NDEBUG
  config.developer_tools = false;
#else
  config.developer_tools = true;
#endif

  std::optional<std::string> dev_url = options.dev_url;
  if (!dev_url) dev_url = env_var_nonblank(std::string(config::kDevUrlVariable).c_str());
  if (dev_url) {
    auto origin = origin_of(*dev_url);
    const bool local = origin && (origin->starts_with("http://localhost:") || origin->starts_with("http://127.0.0.1:") ||
                                  *origin == "http://localhost" || *origin == "http://127.0.0.1");
    if (!local) return make_unexpected("the development address must be an http URL on localhost or 127.0.0.1: " + *dev_url);
    config.page_origin = *origin;
    config.start_url = *dev_url;
    config.embedded_page = false;
  } else {
    config.page_origin = kPageOrigin;
    // The entry document is served for "/", which is also the route the
    // page's router starts on.
    config.start_url = std::string(kPageOrigin) + "/";
  }

  config.accelerated_compositing = has_gpu_render_node("/dev/dri");

  auto data = xdg_folder("XDG_DATA_HOME", ".local/share");
  if (!data) return make_unexpected(data.error());
  auto cache = xdg_folder("XDG_CACHE_HOME", ".cache");
  if (!cache) return make_unexpected(cache.error());
  config.data_dir = *data + "/" + std::string(config::kIdentifier);
  config.cache_dir = *cache + "/" + std::string(config::kIdentifier);
  return config;
}

bool has_gpu_render_node(const std::filesystem::path& dri_folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(dri_folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

Expected<WindowConfig, std::string> build_window_config_on_startup_thread(const WindowOptions& options) {
  struct Job {
    const WindowOptions* options;
    std::optional<Expected<WindowConfig, std::string>> result;
  } job{&options, std::nullopt};
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return make_unexpected(std::string("unable to create thread with 8MiB stack"));
  pthread_attr_setstacksize(&attributes, 8u << 20);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attributes,
      [](void* raw) -> void* {
        auto* job = static_cast<Job*>(raw);
        job->result = build_window_config(*job->options);
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) return make_unexpected(std::string("unable to create thread with 8MiB stack"));
  pthread_join(thread, nullptr);
  return std::move(*job.result);
}

}  // namespace zf
