#include "desktop/src/window/webkitgtk/webkitgtk_window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/util/json.hpp"
#include "desktop/icons/app_icon.hpp"
#include "desktop/src/lib/config.hpp"
#include "desktop/src/lib/dispatcher.hpp"
#include "desktop/src/lib/early_command.hpp"
#include "desktop/src/lib/system_opener.hpp"
#include "desktop/src/page_routes/page_routes.hpp"
#include "desktop/src/window/shared/navigation.hpp"
#include "desktop/src/window/shared/window_script.hpp"
#include "desktop/src/window/shared/context_menu.hpp"
#include "desktop/src/window/shared/work_queues.hpp"

namespace zf {
namespace {


// A dialog's answer, a JSON value text.
using DialogAnswer = std::function<void(std::string json)>;

// Everything the window owns. Lives until the process ends: worker threads
// may still hold it while a long command finishes after the window closed.
struct WindowHost {
  WindowConfig config;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitWebContext* context = nullptr;
  std::unique_ptr<OrderedHandOff> to_ui;
  std::thread::id ui_thread;
  // The page's requests (commands, covers, files, dialogs) through the routes
  // every host shares; answers from workers come back through to_ui.
  std::unique_ptr<PageRoutes> routes;
};

gboolean drain_to_ui(gpointer data) {
  static_cast<WindowHost*>(data)->to_ui->drain();
  return G_SOURCE_REMOVE;
}

std::string json_member_text(const Json& object, const char* key) {
  const Json value = object.value(key, Json());
  return value.is_string() ? value.get<std::string>() : std::string();
}

GtkMessageType message_type(const Json& options, GtkMessageType fallback) {
  const std::string kind = json_member_text(options, "kind");
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  if (kind == "info") return GTK_MESSAGE_INFO;
  return fallback;
}

// "*.json" matched without regard to ASCII case: "*.[jJ][sS][oO][nN]".
std::string case_free_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    if (g_ascii_isalpha(c)) {
      pattern += '[';
      pattern += g_ascii_tolower(c);
      pattern += g_ascii_toupper(c);
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

void show_message_dialog(WindowHost* host, bool confirm, const Json& options, DialogAnswer answer) {
  const std::string text = json_member_text(options, "text");
  GtkWidget* dialog = gtk_message_dialog_new(
      GTK_WINDOW(host->window), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      message_type(options, confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO),
      confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s", text.c_str());
  const std::string title = json_member_text(options, "title");
  gtk_window_set_title(GTK_WINDOW(dialog), title.empty() ? host->config.title.c_str() : title.c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  g_object_set_data(G_OBJECT(dialog), "zf-confirm", GINT_TO_POINTER(confirm ? 1 : 0));
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
                     std::unique_ptr<DialogAnswer> answer(static_cast<DialogAnswer*>(data));
                     const bool confirm = g_object_get_data(G_OBJECT(dialog), "zf-confirm") != nullptr;
                     (*answer)(confirm ? (response == GTK_RESPONSE_OK ? "true" : "false") : "null");
                     gtk_widget_destroy(GTK_WIDGET(dialog));
                   }),
                   new DialogAnswer(std::move(answer)));
  gtk_widget_show(dialog);
}

void show_file_dialog(WindowHost* host, const Json& options, DialogAnswer answer) {
  const std::string title = json_member_text(options, "title");
  const Json directory = options.value("directory", Json(false));
  const bool folder = directory.is_boolean() && directory.get<bool>();
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      title.empty() ? (folder ? "选择文件夹" : "选择文件") : title.c_str(), GTK_WINDOW(host->window),
      folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "取消", GTK_RESPONSE_CANCEL,
      folder ? "选择" : "打开", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  const Json multiple = options.value("multiple", Json(false));
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), multiple.is_boolean() && multiple.get<bool>());
  const Json filters = folder ? Json::array() : options.value("filters", Json::array());
  if (filters.is_array()) {
    for (const auto& filter : filters) {
      if (!filter.is_object()) continue;
      GtkFileFilter* file_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(file_filter, json_member_text(filter, "name").c_str());
      const Json extensions = filter.value("extensions", Json::array());
      if (extensions.is_array()) {
        for (const auto& extension : extensions) {
          if (extension.is_string()) gtk_file_filter_add_pattern(file_filter, case_free_pattern(extension.get<std::string>()).c_str());
        }
      }
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), file_filter);
    }
  }
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
                     std::unique_ptr<DialogAnswer> answer(static_cast<DialogAnswer*>(data));
                     if (response != GTK_RESPONSE_ACCEPT) {
                       (*answer)("null");
                     } else {
                       Json paths = Json::array();
                       GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
                       for (GSList* item = names; item; item = item->next) paths.push_back(static_cast<char*>(item->data));
                       g_slist_free_full(names, g_free);
                       (*answer)(to_json_text(paths));
                     }
                     gtk_widget_destroy(GTK_WIDGET(dialog));
                   }),
                   new DialogAnswer(std::move(answer)));
  gtk_widget_show(dialog);
}

void finish_with(WebKitURISchemeRequest* request, PageResponse answer) {
  const gsize size = answer.body.size();
  GBytes* bytes = g_bytes_new(answer.body.data(), size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  if (!answer.content_type.empty()) webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!answer.content_type.empty()) soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
  for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// The request's body, read whole; at most one byte more than the routes
// accept, so that a larger one is refused there.
std::string request_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return body;
  char buffer[16384];
  while (body.size() <= kRequestBodyLimit) {
    const gssize read = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (read <= 0) break;
    body.append(buffer, static_cast<std::size_t>(read));
  }
  g_object_unref(stream);
  return body;
}

PageRequest app_request_of(WebKitURISchemeRequest* request) {
  PageRequest app;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  app.method = method ? method : "GET";
  const char* path = webkit_uri_scheme_request_get_path(request);
  app.path = path ? path : "/";
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (uri) {
    std::string_view text(uri);
    const auto question = text.find('?');
    if (question != std::string_view::npos) app.query = std::string(text.substr(question + 1, text.find('#') - question - 1));
  }
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) app.headers.emplace_back(name, value);
  }
  app.body = request_body(request);
  // caller_gone stays empty: WebKitGTK tells a scheme handler nothing of a
  // request the page cancelled before it is finished (its cancellation only
  // stops reading the answer's stream), so a caller here counts as gone
  // only past its budget.
  return app;
}

// Every request of the page's origin goes through the shared routes; an
// answer from a worker is finished back on the UI thread.
void on_page_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* host = static_cast<WindowHost*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const auto origin = origin_of(uri ? uri : "");
  if (!origin || *origin != kPageOrigin) {
    finish_with(request, PageResponse{404, "text/plain; charset=utf-8", {}, "Not Found"});
    return;
  }
  g_object_ref(request);
  host->routes->handle(app_request_of(request), [host, request](PageResponse answer) {
    if (std::this_thread::get_id() == host->ui_thread) {
      finish_with(request, std::move(answer));
      g_object_unref(request);
      return;
    }
    auto held = std::make_shared<PageResponse>(std::move(answer));
    host->to_ui->post([request, held] {
      finish_with(request, std::move(*held));
      g_object_unref(request);
    });
  });
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  auto* host = static_cast<WindowHost*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // Nothing is downloaded into the window.
    if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  NavigationRequest request;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  request.url = uri ? uri : "";
  request.new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  request.link_click = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  request.mouse_button = webkit_navigation_action_get_mouse_button(action);
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  request.ctrl = modifiers & GDK_CONTROL_MASK;
  request.shift = modifiers & GDK_SHIFT_MASK;
  request.alt = modifiers & GDK_MOD1_MASK;
  request.meta = modifiers & (GDK_META_MASK | GDK_SUPER_MASK);
  switch (decide_navigation(request, host->config.page_origin)) {
    case NavigationChoice::Allow:
      webkit_policy_decision_use(decision);
      break;
    case NavigationChoice::OpenExternally:
      webkit_policy_decision_ignore(decision);
      host->routes->open_externally(request.url);
      break;
    case NavigationChoice::Ignore:
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  webkit_web_view_reload(view);
}

// The work area (screen less panels) of the primary monitor, in logical pixels.
std::optional<WindowSize> primary_work_area() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return WindowSize{area.width, area.height};
}

WebKitContextMenuAction stock_action_of(EditAction action) {
  switch (action) {
    case EditAction::Cut:
      return WEBKIT_CONTEXT_MENU_ACTION_CUT;
    case EditAction::Copy:
      return WEBKIT_CONTEXT_MENU_ACTION_COPY;
    case EditAction::Paste:
      return WEBKIT_CONTEXT_MENU_ACTION_PASTE;
    case EditAction::SelectAll:
      break;
  }
  return WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL;
}

// The web view's own menu keeps only the editing items kept_edit_actions
// names for what is under the pointer, as WebKit offered them; with none left
// no menu opens. The page's own menus suppress this one where they appear.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  const auto kept = kept_edit_actions({webkit_hit_test_result_context_is_editable(hit) != FALSE,
                                       webkit_hit_test_result_context_is_selection(hit) != FALSE});
  std::vector<WebKitContextMenuItem*> dropped;
  for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    const bool keep = std::any_of(kept.begin(), kept.end(), [action](EditAction wanted) {
      return stock_action_of(wanted) == action;
    });
    if (!keep) dropped.push_back(item);
  }
  for (auto* item : dropped) webkit_context_menu_remove(menu, item);
  return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

// Keeps the window at least at its minimum size even when no window manager
// honours the size hints.
gboolean on_configure(GtkWidget* window, GdkEventConfigure* event, gpointer data) {
  const auto* host = static_cast<WindowHost*>(data);
  if (event->width < host->config.min_width || event->height < host->config.min_height) {
    gtk_window_resize(GTK_WINDOW(window), std::max(event->width, host->config.min_width),
                      std::max(event->height, host->config.min_height));
  }
  return FALSE;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(config::kProductName).c_str());
  webkit_application_info_set_version(info, 0, 1, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                     return static_cast<WindowHost*>(data)->view;
                   }),
                   data);
}

// The application icon compiled into the executable, else the themed icon
// named after the identifier.
void set_window_icon(GtkWindow* window, const std::string& icon_name) {
  const auto png = app_icon_png();
  if (!png.empty()) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader && gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) {
        gtk_window_set_icon(window, icon);
        gtk_window_set_default_icon(icon);
        g_object_unref(loader);
        return;
      }
    }
    if (loader) g_object_unref(loader);
  }
  gtk_window_set_icon_name(window, icon_name.c_str());
}

WindowHost* create_host(const WindowConfig& config, std::shared_ptr<EarlyCommand> early_library) {
  auto* host = new WindowHost;
  host->config = config;
  host->ui_thread = std::this_thread::get_id();
  host->to_ui = std::make_unique<OrderedHandOff>([host] { g_idle_add(drain_to_ui, host); });
  PageRoutesOptions options;
  options.content_security_policy = config.content_security_policy;
  options.app_version = config.app_version;
  // The system opener seam of every host (xdg-open), and whether a scheme
  // has a program asked the same way (xdg-mime), so launch_game answers
  // alike in the window and in the browser mode.
  options.open_url = open_with_system_handler;
  options.early_library = std::move(early_library);
  // ZF_LOG_ANSWERS set: a line for every command answered (the start-up
  // measurement in scripts/bench/window-start.sh waits for it).
  options.log_answers = g_getenv("ZF_LOG_ANSWERS") != nullptr;
  options.dialogs = [host](std::string_view op, const Json& request, std::function<void(std::string)> respond) {
    if (op == "open_file_dialog") {
      show_file_dialog(host, request, std::move(respond));
    } else {
      show_message_dialog(host, op == "confirm", request, std::move(respond));
    }
  };
  host->routes = std::make_unique<PageRoutes>(std::move(options));
  return host;
}

}  // namespace

Expected<void, std::string> run_webkitgtk_window(const WindowConfig& config, std::shared_ptr<EarlyCommand> early_library) {
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return make_unexpected(std::string("cannot open display ") + (display ? display : "(DISPLAY is unset)"));
  }
  WindowHost* host = create_host(config, std::move(early_library));

  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", config.data_dir.c_str(), "base-cache-directory", config.cache_dir.c_str(), nullptr);
  host->context = webkit_web_context_new_with_website_data_manager(data_manager);
  g_object_unref(data_manager);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(host->context);
  // Secure and CORS-enabled, but not local: module scripts must load from it.
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
  webkit_web_context_register_uri_scheme(host->context, kPageScheme, on_page_request, host, nullptr);
  if (config.automation) {
    webkit_web_context_set_automation_allowed(host->context, TRUE);
    g_signal_connect(host->context, "automation-started", G_CALLBACK(on_automation_started), host);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // A page from a development server talks to its own server instead
  // (HOSTS.md), so only the embedded page is marked as shown by the window.
  if (config.embedded_page) {
    const std::string script = window_script(config.page_origin, !config.automation);
    WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
  }

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, config.developer_tools);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  if (!config.accelerated_compositing) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  host->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", host->context, "user-content-manager",
                                             content, "settings", settings, "is-controlled-by-automation",
                                             config.automation ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  g_object_unref(settings);
  g_signal_connect(host->view, "decide-policy", G_CALLBACK(on_decide_policy), host);
  g_signal_connect(host->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), host);
  if (!config.developer_tools) g_signal_connect(host->view, "context-menu", G_CALLBACK(on_context_menu), nullptr);

  host->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(host->window, std::string(config::kMainWindowLabel).c_str());
  gtk_window_set_title(GTK_WINDOW(host->window), config.title.c_str());
  const WindowSize opening = opening_window_size(config, primary_work_area());
  gtk_window_set_default_size(GTK_WINDOW(host->window), opening.width, opening.height);
  set_window_icon(GTK_WINDOW(host->window), config.icon_name);
  GdkGeometry hints{};
  hints.min_width = config.min_width;
  hints.min_height = config.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(host->window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_widget_set_size_request(GTK_WIDGET(host->view), config.min_width, config.min_height);
  gtk_container_add(GTK_CONTAINER(host->window), GTK_WIDGET(host->view));
  g_signal_connect(host->window, "configure-event", G_CALLBACK(on_configure), host);
  g_signal_connect(host->window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     static_cast<WindowHost*>(data)->view = nullptr;
                     gtk_main_quit();
                   }),
                   host);
  g_signal_connect(host->view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                     auto* host = static_cast<WindowHost*>(data);
                     if (host->window) gtk_widget_destroy(host->window);
                   }),
                   host);

  webkit_web_view_load_uri(host->view, config.start_url.c_str());
  gtk_widget_show_all(host->window);
  gtk_widget_grab_focus(GTK_WIDGET(host->view));
  gtk_main();
  host->window = nullptr;
  // The web context goes last so that the storage processes can write out
  // what the page stored. The host record itself stays: workers may still use it.
  g_object_unref(host->context);
  host->context = nullptr;
  return {};
}

int run_desktop(const WindowOptions& options) {
  auto config = build_window_config_on_startup_thread(options);
  if (!config) {
    write_line_quietly(stderr, "the generated window configuration failed during creation: " + config.error());
    return 101;
  }
  auto ran = run_webkitgtk_window(*config, options.early_library);
  if (!ran) {
    write_line_quietly(stderr, "Zenfold 桌面端启动失败: " + ran.error());
    return 1;
  }
  return 0;
}

}  // namespace zf
