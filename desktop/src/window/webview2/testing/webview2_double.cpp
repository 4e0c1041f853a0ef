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
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions*,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  record("CreateCoreWebView2EnvironmentWithOptions browserFolder=" + utf8(browser_folder) +
         " userDataFolder=" + utf8(user_data_folder));
  if (!g_runtime_installed) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (FAILED(g_environment_result)) return g_environment_result;
  make_runner();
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

template <typename Table, typename ArgsInterface, typename Handler>
int raise_navigation(Handler* WebView::*slot, const char* uri, int user_initiated, int timeout_ms, bool cancel) {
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
  auto done = std::make_shared<bool>(false);
  const bool answered = run_and_wait(
      [args, slot, done] {
        invoke(g_webview->*slot, reinterpret_cast<ICoreWebView2*>(g_webview), reinterpret_cast<ArgsInterface*>(args));
        std::lock_guard<std::mutex> hold(g_lock);
        *done = true;
        g_changed.notify_all();
      },
      [done] { return *done; }, timeout_ms);
  const int flag = answered ? (args->flag ? 1 : 0) : -1;
  release(args);
  return flag;
}

}  // namespace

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

int zfd_request(const char* method, const char* uri, const char* body, const char* headers, char* out, int out_size,
                int timeout_ms) {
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
  auto* request = make_object<Request>(request_table, {&IID_ICoreWebView2WebResourceRequest});
  request->method = method;
  request->uri = uri;
  request->body = body ? body : "";
  request->headers = parse_headers(headers);
  auto* args = make_object<ResourceArgs>(args_table, {&IID_ICoreWebView2WebResourceRequestedEventArgs});
  args->request = as<ICoreWebView2WebResourceRequest>(request);
  auto exchange = args->exchange;
  const bool answered = run_and_wait(
      [args] {
        invoke(g_webview->on_resource, reinterpret_cast<ICoreWebView2*>(g_webview),
               as<ICoreWebView2WebResourceRequestedEventArgs>(args));
        if (!args->deferred) {
          // Answered during the event itself, as the runtime takes it then.
          std::lock_guard<std::mutex> hold(g_lock);
          args->exchange->text = *args->answer;
          args->exchange->answered = true;
          g_changed.notify_all();
        }
        release(args);
      },
      [exchange] { return exchange->answered; }, timeout_ms);
  if (!answered) return -1;
  std::lock_guard<std::mutex> hold(g_lock);
  return copy_out(exchange->text, out, out_size);
}


int zfd_navigation_starting(const char* uri, int user_initiated, int timeout_ms) {
  return raise_navigation<ICoreWebView2NavigationStartingEventArgsVtbl, ICoreWebView2NavigationStartingEventArgs>(&WebView::on_navigation, uri, user_initiated,
                                                                        timeout_ms, true);
}

int zfd_new_window_requested(const char* uri, int user_initiated, int timeout_ms) {
  return raise_navigation<ICoreWebView2NewWindowRequestedEventArgsVtbl, ICoreWebView2NewWindowRequestedEventArgs>(&WebView::on_new_window, uri, user_initiated,
                                                                        timeout_ms, false);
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
