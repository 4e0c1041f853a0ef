// webview2-double.dll (webview2_double.hpp): the loader's two entries and
// the functions with which a test drives the window.
#define CINTERFACE
#define COBJMACROS
#include "desktop/src/window/webview2/testing/webview2_double.hpp"

#include "desktop/src/window/webview2/testing/double_objects.hpp"

using namespace zfd;

// --- the loader's entries ------------------------------------------------------------

namespace {
HRESULT g_environment_result = S_OK;
}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version) {
  record("GetAvailableCoreWebView2BrowserVersionString");
  *version = nullptr;
  if (!g_runtime_installed) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  *version = task_text("130.0.2849.80");
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  std::string language;
  if (options) {
    LPWSTR text = nullptr;
    if (SUCCEEDED(options->lpVtbl->get_Language(options, &text)) && text) {
      language = utf8(text);
      ::CoTaskMemFree(text);
    }
  }
  record("CreateCoreWebView2EnvironmentWithOptions browserFolder=" + utf8(browser_folder) +
         " userDataFolder=" + utf8(user_data_folder) + " language=" + language);
  if (!g_runtime_installed) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (FAILED(g_environment_result)) return g_environment_result;
  make_runner();
  if (g_fail_stage == 0 && g_fail_times > 0) {
    // Fails later, through the handler, as a runtime whose previous browser
    // processes are still ending does.
    --g_fail_times;
    handler->lpVtbl->AddRef(handler);
    post_to_window_thread([handler, result = g_fail_result] {
      record("CreateCoreWebView2EnvironmentWithOptions failed");
      invoke(handler, result, static_cast<ICoreWebView2Environment*>(nullptr));
      handler->lpVtbl->Release(handler);
    });
    return S_OK;
  }
  make_webview();
  static auto* table = [] {
    auto* t = new_table<ICoreWebView2EnvironmentVtbl>();
    t->CreateCoreWebView2Controller = environment_create_controller;
    t->CreateWebResourceResponse = environment_create_response;
    return t;
  }();
  handler->lpVtbl->AddRef(handler);
  post_to_window_thread([handler] {
    auto* environment = make_object<Environment>(table, {&IID_ICoreWebView2Environment});
    invoke(handler, S_OK, as<ICoreWebView2Environment>(environment));
    release(environment);
    handler->lpVtbl->Release(handler);
  });
  return S_OK;
}

// --- driving --------------------------------------------------------------------------

namespace {

int copy_out(const std::string& text, char* out, int out_size) {
  if (out_size <= 0) return 0;
  const int length = std::min(static_cast<int>(text.size()), out_size - 1);
  std::memcpy(out, text.data(), static_cast<std::size_t>(length));
  out[length] = '\0';
  return length;
}

std::vector<std::pair<std::string, std::string>> parse_headers(const char* text) {
  std::vector<std::pair<std::string, std::string>> headers;
  std::string rest = text ? text : "";
  std::size_t at = 0;
  while (at < rest.size()) {
    const std::size_t end = std::min(rest.find('\n', at), rest.size());
    const std::string line = rest.substr(at, end - at);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::size_t value = colon + 1;
      while (value < line.size() && line[value] == ' ') ++value;
      headers.emplace_back(line.substr(0, colon), line.substr(value));
    }
    at = end + 1;
  }
  return headers;
}

}  // namespace

namespace {

template <typename Table>
NavigationArgs* navigation_args(const std::string& uri, bool user_initiated, bool cancel) {
  static auto* table = [cancel] {
    auto* t = new_table<Table>();
    t->get_Uri = reinterpret_cast<decltype(t->get_Uri)>(&navigation_uri);
    t->get_IsUserInitiated = reinterpret_cast<decltype(t->get_IsUserInitiated)>(&navigation_user);
    if (cancel) {
      reinterpret_cast<ICoreWebView2NavigationStartingEventArgsVtbl*>(t)->put_Cancel =
          reinterpret_cast<decltype(ICoreWebView2NavigationStartingEventArgsVtbl::put_Cancel)>(&navigation_put_flag);
    } else {
      reinterpret_cast<ICoreWebView2NewWindowRequestedEventArgsVtbl*>(t)->put_Handled =
          reinterpret_cast<decltype(ICoreWebView2NewWindowRequestedEventArgsVtbl::put_Handled)>(&navigation_put_flag);
    }
    return t;
  }();
  auto* args = make_object<NavigationArgs>(table, {});
  args->uri = uri;
  args->user = user_initiated ? TRUE : FALSE;
  return args;
}

template <typename Table, typename ArgsInterface, typename Handler>
int raise_navigation(Handler* WebView::*slot, const char* uri, int user_initiated, int timeout_ms, bool cancel,
                     const char* event) {
  auto* args = navigation_args<Table>(uri, user_initiated != 0, cancel);
  auto done = std::make_shared<bool>(false);
  const bool answered = run_and_wait(
      [args, slot, done, event] {
        invoke(g_webview->*slot, reinterpret_cast<ICoreWebView2*>(g_webview), reinterpret_cast<ArgsInterface*>(args));
        record(std::string("event ") + event + " returned");
        std::lock_guard<std::mutex> hold(g_lock);
        *done = true;
        g_changed.notify_all();
      },
      [done] { return *done; }, timeout_ms);
  const int flag = answered ? (args->flag ? 1 : 0) : -1;
  release(args);
  return flag;
}

// An event's arguments that the window does not read.
template <typename Table>
Object* plain_args() {
  static auto* table = new_table<Table>();
  return make_object<Object>(table, {});
}

}  // namespace

std::shared_ptr<Exchange> zfd::raise_request(const std::string& method, const std::string& uri, const std::string& body,
                                             const std::vector<std::pair<std::string, std::string>>& headers, unsigned kind) {
  static auto* request_table = [] {
    auto* t = new_table<ICoreWebView2WebResourceRequestVtbl>();
    t->get_Uri = request_uri;
    t->get_Method = request_method;
    t->get_Content = request_content;
    t->get_Headers = request_headers;
    return t;
  }();
  static auto* args_table = [] {
    auto* t = new_table<ICoreWebView2WebResourceRequestedEventArgsVtbl>();
    t->get_Request = args_request;
    t->put_Response = args_put_response;
    t->GetDeferral = args_deferral;
    return t;
  }();
  if (!g_webview || g_webview->closed || !covered(g_webview, uri, kind)) {
    // The runtime sends what no filter covers to the network: for the
    // page's reserved name, nowhere.
    record("request not covered: " + uri);
    auto refused = std::make_shared<Exchange>();
    refused->answered = true;
    refused->text = "-2\n\n\n";
    return refused;
  }
  auto* request = make_object<Request>(request_table, {&IID_ICoreWebView2WebResourceRequest});
  request->method = method;
  request->uri = uri;
  request->body = body;
  request->headers = headers;
  auto* args = make_object<ResourceArgs>(args_table, {&IID_ICoreWebView2WebResourceRequestedEventArgs});
  args->request = as<ICoreWebView2WebResourceRequest>(request);
  auto exchange = args->answer->exchange;
  invoke(g_webview->on_resource, reinterpret_cast<ICoreWebView2*>(g_webview), as<ICoreWebView2WebResourceRequestedEventArgs>(args));
  record("event WebResourceRequested returned");
  // Without a deferral the answer is what was set during the event.
  if (!args->deferred) finish_answer(args->answer);
  release(args);
  return exchange;
}

void zfd::raise_source_changed() {
  if (!g_webview || !g_webview->on_source_changed) return;
  Object* args = plain_args<ICoreWebView2SourceChangedEventArgsVtbl>();
  invoke(g_webview->on_source_changed, reinterpret_cast<ICoreWebView2*>(g_webview),
         reinterpret_cast<ICoreWebView2SourceChangedEventArgs*>(args));
  release(args);
}

void zfd::load_document(const std::string& uri) {
  WebView* view = g_webview;
  if (!view || view->closed) return;
  if (view->on_navigation) {
    auto* args = navigation_args<ICoreWebView2NavigationStartingEventArgsVtbl>(uri, false, true);
    invoke(view->on_navigation, reinterpret_cast<ICoreWebView2*>(view), reinterpret_cast<ICoreWebView2NavigationStartingEventArgs*>(args));
    const bool cancelled = args->flag != FALSE;
    release(args);
    if (cancelled) {
      record("Document cancelled " + uri);
      return;
    }
  }
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_document_marked = view->script_ready ? 1 : 0;
  }
  record(std::string("Document created ") + (view->script_ready ? "with" : "without") + " the window's script");
  auto exchange = raise_request("GET", uri, "", {}, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT);
  ++view->references;
  // The document is loaded once its answer has come (on another thread).
  std::thread([view, exchange, uri] {
    {
      std::unique_lock<std::mutex> hold(g_lock);
      g_changed.wait_for(hold, std::chrono::seconds(20), [&exchange] { return exchange->answered; });
    }
    post_to_window_thread([view, exchange, uri] {
      record("Document answered " + exchange->text.substr(0, exchange->text.find('\n')));
      if (!view->closed && view == g_webview) {
        raise_source_changed();
        if (view->on_navigation_completed) {
          Object* args = plain_args<ICoreWebView2NavigationCompletedEventArgsVtbl>();
          invoke(view->on_navigation_completed, reinterpret_cast<ICoreWebView2*>(view),
                 reinterpret_cast<ICoreWebView2NavigationCompletedEventArgs*>(args));
          release(args);
        }
        std::lock_guard<std::mutex> hold(g_lock);
        g_navigated = true;
        g_changed.notify_all();
      }
      release(view);
    });
  }).detach();
}

extern "C" {

void zfd_set_runtime_installed(int installed) { g_runtime_installed = installed != 0; }

void zfd_set_environment_result(HRESULT result) { g_environment_result = result; }

int zfd_wait_for_navigation(int timeout_ms) {
  std::unique_lock<std::mutex> hold(g_lock);
  return g_changed.wait_for(hold, std::chrono::milliseconds(timeout_ms), [] { return g_navigated; }) ? 1 : 0;
}

HWND zfd_parent_window() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_parent;
}

int zfd_request_from(unsigned kind, const char* method, const char* uri, const char* body, const char* headers, char* out,
                     int out_size, int timeout_ms) {
  auto slot = std::make_shared<std::shared_ptr<Exchange>>();
  const bool answered = run_and_wait(
      [slot, kind, method = std::string(method), uri = std::string(uri), body = std::string(body ? body : ""),
       headers = parse_headers(headers)] {
        auto exchange = raise_request(method, uri, body, headers, kind);
        std::lock_guard<std::mutex> hold(g_lock);
        *slot = std::move(exchange);
        g_changed.notify_all();
      },
      [slot] { return *slot && (*slot)->answered; }, timeout_ms);
  if (!answered) return -1;
  std::lock_guard<std::mutex> hold(g_lock);
  return copy_out((*slot)->text, out, out_size);
}

int zfd_request(const char* method, const char* uri, const char* body, const char* headers, char* out, int out_size,
                int timeout_ms) {
  return zfd_request_from(COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT, method, uri, body, headers, out,
                          out_size, timeout_ms);
}

int zfd_burst(const char* lines, char* out, int out_size, int timeout_ms) {
  struct Line {
    std::string method, uri, body;
  };
  std::vector<Line> requests;
  std::string rest = lines ? lines : "";
  for (std::size_t at = 0; at < rest.size();) {
    const std::size_t end = std::min(rest.find('\n', at), rest.size());
    const std::string line = rest.substr(at, end - at);
    at = end + 1;
    const std::size_t first = line.find(' ');
    if (first == std::string::npos) continue;
    const std::size_t second = line.find(' ', first + 1);
    requests.push_back({line.substr(0, first), line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1),
                        second == std::string::npos ? "" : line.substr(second + 1)});
  }
  auto exchanges = std::make_shared<std::vector<std::shared_ptr<Exchange>>>();
  const std::size_t count = requests.size();
  const bool answered = run_and_wait(
      [exchanges, requests] {
        // One after another in one turn of the window's thread, before any
        // answer: the window meets them all at once.
        std::vector<std::shared_ptr<Exchange>> raised;
        for (const Line& line : requests) {
          raised.push_back(raise_request(line.method, line.uri, line.body, {{"Content-Type", "application/json"}},
                                         COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT));
        }
        std::lock_guard<std::mutex> hold(g_lock);
        *exchanges = std::move(raised);
        g_changed.notify_all();
      },
      [exchanges, count] {
        return exchanges->size() == count &&
               std::all_of(exchanges->begin(), exchanges->end(), [](const auto& exchange) { return exchange->answered; });
      },
      timeout_ms);
  if (!answered) return -1;
  std::string statuses;
  std::lock_guard<std::mutex> hold(g_lock);
  for (const auto& exchange : *exchanges) {
    statuses += (statuses.empty() ? "" : " ") + exchange->text.substr(0, exchange->text.find('\n'));
  }
  return copy_out(statuses, out, out_size);
}

void zfd_set_script_delay(int delay_ms) { g_script_delay_ms = delay_ms; }

void zfd_set_webview_version(int version) { g_webview_version = version; }

void zfd_fail_creation(int stage, HRESULT result, int times) {
  g_fail_stage = stage;
  g_fail_result = result;
  g_fail_times = times;
}

int zfd_document_had_script() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_document_marked;
}

void zfd_note(const char* text) { record(text ? text : ""); }

int zfd_set_source(const char* uri, int timeout_ms) {
  auto done = std::make_shared<bool>(false);
  return run_and_wait(
             [done, uri = std::string(uri)] {
               if (g_webview) g_webview->source = uri;
               raise_source_changed();
               std::lock_guard<std::mutex> hold(g_lock);
               *done = true;
               g_changed.notify_all();
             },
             [done] { return *done; }, timeout_ms)
             ? 1
             : 0;
}

int zfd_process_failed(int kind, int timeout_ms) {
  static auto* table = [] {
    auto* t = new_table<ICoreWebView2ProcessFailedEventArgsVtbl>();
    t->get_ProcessFailedKind = +[](ICoreWebView2ProcessFailedEventArgs* self, COREWEBVIEW2_PROCESS_FAILED_KIND* out) -> HRESULT {
      *out = self_of<ProcessFailedArgs>(self)->kind;
      return S_OK;
    };
    return t;
  }();
  auto done = std::make_shared<bool>(false);
  return run_and_wait(
             [done, kind] {
               WebView* view = g_webview;
               record("ProcessFailed " + std::to_string(kind));
               // With the browser process gone, the web view answers nothing.
               if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) view->closed = true;
               auto* args = make_object<ProcessFailedArgs>(table, {&IID_ICoreWebView2ProcessFailedEventArgs});
               args->kind = static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(kind);
               invoke(view->on_process_failed, reinterpret_cast<ICoreWebView2*>(view),
                      as<ICoreWebView2ProcessFailedEventArgs>(args));
               release(args);
               record("event ProcessFailed returned");
               std::lock_guard<std::mutex> hold(g_lock);
               *done = true;
               g_changed.notify_all();
             },
             [done] { return *done; }, timeout_ms)
             ? 1
             : 0;
}

void zfd_clear_calls() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_calls.clear();
}

int zfd_count(const char* line) {
  std::lock_guard<std::mutex> hold(g_lock);
  return static_cast<int>(std::count(g_calls.begin(), g_calls.end(), std::string(line ? line : "")));
}

int zfd_navigation_starting(const char* uri, int user_initiated, int timeout_ms) {
  return raise_navigation<ICoreWebView2NavigationStartingEventArgsVtbl, ICoreWebView2NavigationStartingEventArgs>(&WebView::on_navigation, uri, user_initiated,
                                                                        timeout_ms, true, "NavigationStarting");
}

int zfd_new_window_requested(const char* uri, int user_initiated, int timeout_ms) {
  return raise_navigation<ICoreWebView2NewWindowRequestedEventArgsVtbl, ICoreWebView2NewWindowRequestedEventArgs>(&WebView::on_new_window, uri, user_initiated,
                                                                        timeout_ms, false, "NewWindowRequested");
}

int zfd_context_menu(int editable, int selection, char* out, int out_size, int timeout_ms) {
  static auto* items_table = [] {
    auto* t = new_table<ICoreWebView2ContextMenuItemCollectionVtbl>();
    t->get_Count = items_count;
    t->GetValueAtIndex = items_at;
    t->RemoveValueAtIndex = items_remove;
    return t;
  }();
  static auto* target_table = [] {
    auto* t = new_table<ICoreWebView2ContextMenuTargetVtbl>();
    t->get_IsEditable = target_editable;
    t->get_HasSelection = target_selection;
    return t;
  }();
  static auto* args_table = [] {
    auto* t = new_table<ICoreWebView2ContextMenuRequestedEventArgsVtbl>();
    t->get_MenuItems = menu_items;
    t->get_ContextMenuTarget = menu_target;
    t->put_Handled = menu_put_handled;
    return t;
  }();
  auto* items = make_object<MenuItems>(items_table, {&IID_ICoreWebView2ContextMenuItemCollection});
  items->names = editable ? std::vector<std::string>{"undo", "redo", "cut", "copy", "paste", "pasteAndMatchStyle", "selectAll", "inspectElement"}
                          : std::vector<std::string>{"back", "forward", "reload", "saveAs", "print", "copy", "inspectElement"};
  auto* target = make_object<MenuTarget>(target_table, {&IID_ICoreWebView2ContextMenuTarget});
  target->editable = editable ? TRUE : FALSE;
  target->selection = selection ? TRUE : FALSE;
  auto* args = make_object<MenuArgs>(args_table, {&IID_ICoreWebView2ContextMenuRequestedEventArgs});
  args->items = items;
  args->target = target;
  auto done = std::make_shared<bool>(false);
  const bool answered = run_and_wait(
      [args, done] {
        invoke(g_webview->on_context_menu, reinterpret_cast<ICoreWebView2*>(g_webview),
               as<ICoreWebView2ContextMenuRequestedEventArgs>(args));
        std::lock_guard<std::mutex> hold(g_lock);
        *done = true;
        g_changed.notify_all();
      },
      [done] { return *done; }, timeout_ms);
  if (!answered) return -1;
  std::string names;
  for (const auto& name : items->names) names += (names.empty() ? "" : ",") + name;
  copy_out(names, out, out_size);
  return args->handled ? 1 : 0;
}

int zfd_calls(char* out, int out_size) {
  std::string text;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    for (const auto& line : g_calls) text += line + "\n";
  }
  return copy_out(text, out, out_size);
}

}  // extern "C"
