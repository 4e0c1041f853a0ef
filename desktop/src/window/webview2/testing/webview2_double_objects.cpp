// The objects of webview2-double.dll (double_objects.hpp).
#define CINTERFACE
#define COBJMACROS
#include "desktop/src/window/webview2/testing/double_objects.hpp"

#include <cstdio>
#include <thread>
#include <utility>

namespace zfd {

// --- a web resource request and its answer ------------------------------------


HRESULT STDMETHODCALLTYPE iterator_current(ICoreWebView2HttpHeadersCollectionIterator* self, LPWSTR* name, LPWSTR* value) {
  auto* it = self_of<HeaderIterator>(self);
  if (it->at >= it->headers.size()) return E_FAIL;
  *name = task_text(it->headers[it->at].first);
  *value = task_text(it->headers[it->at].second);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE iterator_has(ICoreWebView2HttpHeadersCollectionIterator* self, BOOL* has) {
  auto* it = self_of<HeaderIterator>(self);
  *has = it->at < it->headers.size();
  return S_OK;
}
HRESULT STDMETHODCALLTYPE iterator_next(ICoreWebView2HttpHeadersCollectionIterator* self, BOOL* more) {
  auto* it = self_of<HeaderIterator>(self);
  if (it->at < it->headers.size()) ++it->at;
  *more = it->at < it->headers.size();
  return S_OK;
}


HRESULT STDMETHODCALLTYPE headers_iterator(ICoreWebView2HttpRequestHeaders* self, ICoreWebView2HttpHeadersCollectionIterator** out) {
  static auto* table = [] {
    auto* t = new_table<ICoreWebView2HttpHeadersCollectionIteratorVtbl>();
    t->GetCurrentHeader = iterator_current;
    t->get_HasCurrentHeader = iterator_has;
    t->MoveNext = iterator_next;
    return t;
  }();
  auto* it = make_object<HeaderIterator>(table, {&IID_ICoreWebView2HttpHeadersCollectionIterator});
  it->headers = self_of<RequestHeaders>(self)->headers;
  *out = as<ICoreWebView2HttpHeadersCollectionIterator>(it);
  return S_OK;
}


HRESULT STDMETHODCALLTYPE request_uri(ICoreWebView2WebResourceRequest* self, LPWSTR* uri) {
  *uri = task_text(self_of<Request>(self)->uri);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE request_method(ICoreWebView2WebResourceRequest* self, LPWSTR* method) {
  *method = task_text(self_of<Request>(self)->method);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE request_content(ICoreWebView2WebResourceRequest* self, IStream** content) {
  const std::string& body = self_of<Request>(self)->body;
  *content = body.empty() ? nullptr : ::SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size()));
  return S_OK;
}
HRESULT STDMETHODCALLTYPE request_headers(ICoreWebView2WebResourceRequest* self, ICoreWebView2HttpRequestHeaders** out) {
  static auto* table = [] {
    auto* t = new_table<ICoreWebView2HttpRequestHeadersVtbl>();
    t->GetIterator = headers_iterator;
    return t;
  }();
  auto* headers = make_object<RequestHeaders>(table, {&IID_ICoreWebView2HttpRequestHeaders});
  headers->headers = self_of<Request>(self)->headers;
  *out = as<ICoreWebView2HttpRequestHeaders>(headers);
  return S_OK;
}




void finish_answer(const std::shared_ptr<Answer>& answer) {
  if (answer->finished) return;
  answer->finished = true;
  Response* response = std::exchange(answer->response, nullptr);
  auto exchange = answer->exchange;
  std::thread([response, exchange] {
    std::string text = "0\n\n\n";
    if (response) {
      std::string body;
      if (IStream* content = response->content) {
        char buffer[4096];
        ULONG read = 0;
        while (SUCCEEDED(content->lpVtbl->Read(content, buffer, sizeof buffer, &read)) && read > 0) body.append(buffer, read);
      }
      text = std::to_string(response->status) + "\n" + response->headers + "\n\n" + body;
      release(response);
    }
    std::lock_guard<std::mutex> hold(g_lock);
    exchange->text = std::move(text);
    exchange->answered = true;
    g_changed.notify_all();
  }).detach();
}

HRESULT STDMETHODCALLTYPE deferral_complete(ICoreWebView2Deferral* self) {
  auto* deferral = self_of<Deferral>(self);
  if (!on_window_thread()) {
    violation("Deferral.Complete off the window's thread");
    return RPC_E_WRONG_THREAD;
  }
  if (deferral->answer->finished) {
    violation("Deferral.Complete called twice");
    return E_UNEXPECTED;
  }
  record("Deferral.Complete");
  finish_answer(deferral->answer);
  return S_OK;
}


HRESULT STDMETHODCALLTYPE args_request(ICoreWebView2WebResourceRequestedEventArgs* self, ICoreWebView2WebResourceRequest** out) {
  auto* args = self_of<ResourceArgs>(self);
  args->request->lpVtbl->AddRef(args->request);
  *out = args->request;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE args_put_response(ICoreWebView2WebResourceRequestedEventArgs* self, ICoreWebView2WebResourceResponse* response) {
  if (!on_window_thread()) violation("put_Response off the window's thread");
  auto& answer = *self_of<ResourceArgs>(self)->answer;
  if (answer.finished) {
    violation("put_Response after the request was finished");
    return E_UNEXPECTED;
  }
  auto* given = self_of<Response>(response);
  ++given->references;
  if (answer.response) release(answer.response);
  answer.response = given;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE args_deferral(ICoreWebView2WebResourceRequestedEventArgs* self, ICoreWebView2Deferral** out) {
  static auto* table = [] {
    auto* t = new_table<ICoreWebView2DeferralVtbl>();
    t->Complete = deferral_complete;
    return t;
  }();
  auto* args = self_of<ResourceArgs>(self);
  args->deferred = true;
  auto* deferral = make_object<Deferral>(table, {&IID_ICoreWebView2Deferral});
  deferral->answer = args->answer;
  *out = as<ICoreWebView2Deferral>(deferral);
  record("GetDeferral");
  return S_OK;
}

// --- simple event arguments ----------------------------------------------------


HRESULT STDMETHODCALLTYPE navigation_uri(void* self, LPWSTR* uri) {
  *uri = task_text(reinterpret_cast<NavigationArgs*>(self)->uri);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE navigation_user(void* self, BOOL* user) {
  *user = reinterpret_cast<NavigationArgs*>(self)->user;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE navigation_put_flag(void* self, BOOL value) {
  reinterpret_cast<NavigationArgs*>(self)->flag = value;
  return S_OK;
}

// --- context menu --------------------------------------------------------------

HRESULT STDMETHODCALLTYPE item_name(ICoreWebView2ContextMenuItem* self, LPWSTR* name) {
  *name = task_text(self_of<MenuItem>(self)->name);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE items_count(ICoreWebView2ContextMenuItemCollection* self, UINT32* count) {
  *count = static_cast<UINT32>(self_of<MenuItems>(self)->names.size());
  return S_OK;
}
HRESULT STDMETHODCALLTYPE items_at(ICoreWebView2ContextMenuItemCollection* self, UINT32 index, ICoreWebView2ContextMenuItem** out) {
  static auto* table = [] {
    auto* t = new_table<ICoreWebView2ContextMenuItemVtbl>();
    t->get_Name = item_name;
    return t;
  }();
  auto* items = self_of<MenuItems>(self);
  if (index >= items->names.size()) return E_INVALIDARG;
  auto* item = make_object<MenuItem>(table, {&IID_ICoreWebView2ContextMenuItem});
  item->name = items->names[index];
  *out = as<ICoreWebView2ContextMenuItem>(item);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE items_remove(ICoreWebView2ContextMenuItemCollection* self, UINT32 index) {
  auto* items = self_of<MenuItems>(self);
  if (index >= items->names.size()) return E_INVALIDARG;
  items->names.erase(items->names.begin() + index);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE target_editable(ICoreWebView2ContextMenuTarget* self, BOOL* value) {
  *value = self_of<MenuTarget>(self)->editable;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE target_selection(ICoreWebView2ContextMenuTarget* self, BOOL* value) {
  *value = self_of<MenuTarget>(self)->selection;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE menu_items(ICoreWebView2ContextMenuRequestedEventArgs* self, ICoreWebView2ContextMenuItemCollection** out) {
  auto* items = self_of<MenuArgs>(self)->items;
  ++items->references;
  *out = as<ICoreWebView2ContextMenuItemCollection>(items);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE menu_target(ICoreWebView2ContextMenuRequestedEventArgs* self, ICoreWebView2ContextMenuTarget** out) {
  auto* target = self_of<MenuArgs>(self)->target;
  ++target->references;
  *out = as<ICoreWebView2ContextMenuTarget>(target);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE menu_put_handled(ICoreWebView2ContextMenuRequestedEventArgs* self, BOOL handled) {
  self_of<MenuArgs>(self)->handled = handled;
  return S_OK;
}

// --- settings, web view, controller, environment -----------------------------------


template <typename Handler>
HRESULT keep_handler(Handler** slot, Handler* handler, EventRegistrationToken* token, const char* name) {
  if (!alive(g_webview, name)) return kClosedResult;
  handler->lpVtbl->AddRef(handler);
  *slot = handler;
  token->value = 1;
  record(std::string("WebView.") + name);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE webview_settings(ICoreWebView2_11* self, ICoreWebView2Settings** out) {
  if (!alive(self_of<WebView>(self), "get_Settings")) return kClosedResult;
  auto* settings = self_of<WebView>(self)->settings;
  ++settings->references;
  *out = as<ICoreWebView2Settings>(settings);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE webview_navigate(ICoreWebView2_11* self, LPCWSTR uri) {
  auto* view = self_of<WebView>(self);
  if (!alive(view, "Navigate")) return kClosedResult;
  const std::string address = utf8(uri);
  record("WebView.Navigate " + address);
  view->source = address;
  // The runtime starts the navigation after the call returns.
  post_to_window_thread([address] { load_document(address); });
  return S_OK;
}
HRESULT STDMETHODCALLTYPE webview_reload(ICoreWebView2_11* self) {
  auto* view = self_of<WebView>(self);
  if (!alive(view, "Reload")) return kClosedResult;
  record("WebView.Reload");
  post_to_window_thread([address = view->source] { load_document(address); });
  return S_OK;
}
HRESULT STDMETHODCALLTYPE webview_source(ICoreWebView2_11* self, LPWSTR* uri) {
  auto* view = self_of<WebView>(self);
  if (!alive(view, "get_Source")) return kClosedResult;
  *uri = task_text(view->source);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE webview_execute_script(ICoreWebView2_11* self, LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  if (!alive(self_of<WebView>(self), "ExecuteScript")) return kClosedResult;
  record("WebView.ExecuteScript " + utf8(script));
  if (handler) {
    handler->lpVtbl->AddRef(handler);
    post_to_window_thread([handler] {
      invoke(handler, S_OK, static_cast<LPCWSTR>(L"null"));
      handler->lpVtbl->Release(handler);
    });
  }
  return S_OK;
}
HRESULT STDMETHODCALLTYPE webview_add_script(ICoreWebView2_11* self, LPCWSTR script,
                                             ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  auto* view = self_of<WebView>(self);
  if (!alive(view, "AddScriptToExecuteOnDocumentCreated")) return kClosedResult;
  const std::string text = utf8(script);
  record("WebView.AddScriptToExecuteOnDocumentCreated " + std::to_string(text.size()) + " bytes: " + text.substr(0, 60));
  // Registered asynchronously, after the delay the test chose: a document
  // created before then does not run the script.
  if (handler) handler->lpVtbl->AddRef(handler);
  ++view->references;
  std::thread([view, handler] {
    ::Sleep(static_cast<DWORD>(g_script_delay_ms));
    post_to_window_thread([view, handler] {
      view->script_ready = true;
      record("WebView.script registered");
      if (handler) {
        invoke(handler, S_OK, static_cast<LPCWSTR>(L"script-1"));
        handler->lpVtbl->Release(handler);
      }
      release(view);
    });
  }).detach();
  return S_OK;
}
HRESULT STDMETHODCALLTYPE webview_filter(ICoreWebView2_11* self, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  auto* view = self_of<WebView>(self);
  if (!alive(view, "AddWebResourceRequestedFilter")) return kClosedResult;
  record("WebView.AddWebResourceRequestedFilter " + utf8(uri) + " " + std::to_string(static_cast<int>(context)));
  // The older filter sees the requests of the main frame and same-origin
  // frames, not those of workers.
  view->filters.push_back({utf8(uri), COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT});
  return S_OK;
}
HRESULT STDMETHODCALLTYPE webview_filter_with_kinds(ICoreWebView2_22* self, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                                                    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
  auto* view = self_of<WebView>(self);
  if (!alive(view, "AddWebResourceRequestedFilterWithRequestSourceKinds")) return kClosedResult;
  record("WebView.AddWebResourceRequestedFilterWithRequestSourceKinds " + utf8(uri) + " " +
         std::to_string(static_cast<int>(context)) + " " + std::to_string(static_cast<unsigned>(kinds)));
  view->filters.push_back({utf8(uri), static_cast<unsigned>(kinds)});
  return S_OK;
}

namespace {

// A URI pattern's match: "*" stands for any text.
bool matches(std::string_view pattern, std::string_view text) {
  const auto star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == text;
  if (!text.starts_with(pattern.substr(0, star))) return false;
  const std::string_view rest = pattern.substr(star + 1);
  for (std::size_t at = star; at <= text.size(); ++at) {
    if (matches(rest, text.substr(at))) return true;
  }
  return false;
}

}  // namespace

bool covered(const WebView* view, const std::string& uri, unsigned kind) {
  for (const Filter& filter : view->filters) {
    if ((filter.kinds & kind) != 0 && matches(filter.pattern, uri)) return true;
  }
  return false;
}
HRESULT STDMETHODCALLTYPE webview_add_resource(ICoreWebView2_11* self, ICoreWebView2WebResourceRequestedEventHandler* handler, EventRegistrationToken* token) {
  return keep_handler(&self_of<WebView>(self)->on_resource, handler, token, "add_WebResourceRequested");
}
HRESULT STDMETHODCALLTYPE webview_add_navigation(ICoreWebView2_11* self, ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token) {
  return keep_handler(&self_of<WebView>(self)->on_navigation, handler, token, "add_NavigationStarting");
}
HRESULT STDMETHODCALLTYPE webview_add_new_window(ICoreWebView2_11* self, ICoreWebView2NewWindowRequestedEventHandler* handler, EventRegistrationToken* token) {
  return keep_handler(&self_of<WebView>(self)->on_new_window, handler, token, "add_NewWindowRequested");
}
HRESULT STDMETHODCALLTYPE webview_add_context_menu(ICoreWebView2_11* self, ICoreWebView2ContextMenuRequestedEventHandler* handler, EventRegistrationToken* token) {
  return keep_handler(&self_of<WebView>(self)->on_context_menu, handler, token, "add_ContextMenuRequested");
}
HRESULT STDMETHODCALLTYPE webview_add_navigation_completed(ICoreWebView2_11* self, ICoreWebView2NavigationCompletedEventHandler* handler, EventRegistrationToken* token) {
  return keep_handler(&self_of<WebView>(self)->on_navigation_completed, handler, token, "add_NavigationCompleted");
}
HRESULT STDMETHODCALLTYPE webview_add_source_changed(ICoreWebView2_11* self, ICoreWebView2SourceChangedEventHandler* handler, EventRegistrationToken* token) {
  return keep_handler(&self_of<WebView>(self)->on_source_changed, handler, token, "add_SourceChanged");
}
HRESULT STDMETHODCALLTYPE webview_add_process_failed(ICoreWebView2_11* self, ICoreWebView2ProcessFailedEventHandler* handler, EventRegistrationToken* token) {
  return keep_handler(&self_of<WebView>(self)->on_process_failed, handler, token, "add_ProcessFailed");
}
HRESULT STDMETHODCALLTYPE webview_add_download(ICoreWebView2_11*, ICoreWebView2DownloadStartingEventHandler*, EventRegistrationToken* token) {
  token->value = 2;
  record("WebView.add_DownloadStarting");
  return S_OK;
}
HRESULT STDMETHODCALLTYPE webview_add_other(ICoreWebView2_11*, IUnknown*, EventRegistrationToken* token) {
  token->value = 3;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE controller_put_bounds(ICoreWebView2Controller* self, RECT bounds) {
  if (!alive(self_of<Controller>(self)->view, "put_Bounds")) return kClosedResult;
  record("Controller.put_Bounds " + std::to_string(bounds.right - bounds.left) + "x" + std::to_string(bounds.bottom - bounds.top));
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_put_visible(ICoreWebView2Controller* self, BOOL visible) {
  if (!alive(self_of<Controller>(self)->view, "put_IsVisible")) return kClosedResult;
  record(std::string("Controller.put_IsVisible ") + (visible ? "1" : "0"));
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_webview(ICoreWebView2Controller* self, ICoreWebView2** out) {
  WebView* view = self_of<Controller>(self)->view;
  if (!alive(view, "get_CoreWebView2")) return kClosedResult;
  ++view->references;
  *out = reinterpret_cast<ICoreWebView2*>(view);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_close(ICoreWebView2Controller* self) {
  record("Controller.Close");
  // Closing a controller whose browser process ended is allowed; after it,
  // every call of the web view fails. The next window's test waits for that
  // window's navigation.
  self_of<Controller>(self)->view->closed = true;
  std::lock_guard<std::mutex> hold(g_lock);
  g_navigated = false;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_ok(ICoreWebView2Controller* self) {
  if (!alive(self_of<Controller>(self)->view, "NotifyParentWindowPositionChanged")) return kClosedResult;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_focus(ICoreWebView2Controller* self, COREWEBVIEW2_MOVE_FOCUS_REASON) {
  if (!alive(self_of<Controller>(self)->view, "MoveFocus")) return kClosedResult;
  record("Controller.MoveFocus");
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_background(ICoreWebView2Controller2* self, COREWEBVIEW2_COLOR colour) {
  if (!alive(self_of<Controller>(self)->view, "put_DefaultBackgroundColor")) return kClosedResult;
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", colour.A, colour.R, colour.G, colour.B);
  record(std::string("Controller.put_DefaultBackgroundColor ") + text);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE environment_create_controller(ICoreWebView2Environment* self, HWND parent,
                                                         ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  static auto* table = [] {
    auto* t = new_table<ICoreWebView2Controller2Vtbl>();
    t->put_Bounds = reinterpret_cast<decltype(t->put_Bounds)>(&controller_put_bounds);
    t->put_IsVisible = reinterpret_cast<decltype(t->put_IsVisible)>(&controller_put_visible);
    t->get_CoreWebView2 = reinterpret_cast<decltype(t->get_CoreWebView2)>(&controller_webview);
    t->Close = reinterpret_cast<decltype(t->Close)>(&controller_close);
    t->NotifyParentWindowPositionChanged = reinterpret_cast<decltype(t->NotifyParentWindowPositionChanged)>(&controller_ok);
    t->MoveFocus = reinterpret_cast<decltype(t->MoveFocus)>(&controller_focus);
    t->put_DefaultBackgroundColor = controller_background;
    return t;
  }();
  record("Environment.CreateCoreWebView2Controller");
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_parent = parent;
  }
  (void)self;
  handler->lpVtbl->AddRef(handler);
  const bool fails = g_fail_stage == 1 && g_fail_times > 0;
  if (fails) --g_fail_times;
  // The runtime answers later, from the message loop.
  post_to_window_thread([handler, fails, result = g_fail_result] {
    if (fails) {
      record("Environment.CreateCoreWebView2Controller failed");
      invoke(handler, result, static_cast<ICoreWebView2Controller*>(nullptr));
    } else {
      auto* controller = make_object<Controller>(table, {&IID_ICoreWebView2Controller, &IID_ICoreWebView2Controller2});
      controller->view = g_webview;
      invoke(handler, S_OK, as<ICoreWebView2Controller>(controller));
      release(controller);
    }
    handler->lpVtbl->Release(handler);
  });
  return S_OK;
}
HRESULT STDMETHODCALLTYPE environment_create_response(ICoreWebView2Environment*, IStream* content, int status, LPCWSTR reason,
                                                       LPCWSTR headers, ICoreWebView2WebResourceResponse** out) {
  static auto* table = new_table<ICoreWebView2WebResourceResponseVtbl>();
  auto* response = make_object<Response>(table, {&IID_ICoreWebView2WebResourceResponse});
  if (!on_window_thread()) violation("CreateWebResourceResponse off the window's thread");
  response->status = status;
  response->headers = utf8(headers);
  // Read later, on another thread, as the runtime does.
  if (content) content->lpVtbl->AddRef(content);
  response->content = content;
  record("Environment.CreateWebResourceResponse " + std::to_string(status) + " " + utf8(reason));
  *out = as<ICoreWebView2WebResourceResponse>(response);
  return S_OK;
}

#define ZFD_RECORD_BOOL(name)                                                   \
  HRESULT STDMETHODCALLTYPE settings_##name(void*, BOOL value) {              \
    record(std::string("Settings.") + #name + " " + (value ? "1" : "0"));     \
    return S_OK;                                                                \
  }
ZFD_RECORD_BOOL(put_AreDevToolsEnabled)
ZFD_RECORD_BOOL(put_IsStatusBarEnabled)
ZFD_RECORD_BOOL(put_IsZoomControlEnabled)
ZFD_RECORD_BOOL(put_IsWebMessageEnabled)
ZFD_RECORD_BOOL(put_AreDefaultContextMenusEnabled)
ZFD_RECORD_BOOL(put_AreBrowserAcceleratorKeysEnabled)
#undef ZFD_RECORD_BOOL

void make_webview() {
  auto* settings_table = new_table<ICoreWebView2Settings3Vtbl>();
  settings_table->put_AreDevToolsEnabled = reinterpret_cast<decltype(settings_table->put_AreDevToolsEnabled)>(&settings_put_AreDevToolsEnabled);
  settings_table->put_IsStatusBarEnabled = reinterpret_cast<decltype(settings_table->put_IsStatusBarEnabled)>(&settings_put_IsStatusBarEnabled);
  settings_table->put_IsZoomControlEnabled = reinterpret_cast<decltype(settings_table->put_IsZoomControlEnabled)>(&settings_put_IsZoomControlEnabled);
  settings_table->put_IsWebMessageEnabled = reinterpret_cast<decltype(settings_table->put_IsWebMessageEnabled)>(&settings_put_IsWebMessageEnabled);
  settings_table->put_AreDefaultContextMenusEnabled = reinterpret_cast<decltype(settings_table->put_AreDefaultContextMenusEnabled)>(&settings_put_AreDefaultContextMenusEnabled);
  settings_table->put_AreBrowserAcceleratorKeysEnabled = reinterpret_cast<decltype(settings_table->put_AreBrowserAcceleratorKeysEnabled)>(&settings_put_AreBrowserAcceleratorKeysEnabled);
  auto* settings = make_object<Settings>(settings_table, {&IID_ICoreWebView2Settings, &IID_ICoreWebView2Settings2, &IID_ICoreWebView2Settings3});

  auto* table = new_table<ICoreWebView2_22Vtbl>();
  table->get_Settings = reinterpret_cast<decltype(table->get_Settings)>(&webview_settings);
  table->Navigate = reinterpret_cast<decltype(table->Navigate)>(&webview_navigate);
  table->AddScriptToExecuteOnDocumentCreated =
      reinterpret_cast<decltype(table->AddScriptToExecuteOnDocumentCreated)>(&webview_add_script);
  table->AddWebResourceRequestedFilter = reinterpret_cast<decltype(table->AddWebResourceRequestedFilter)>(&webview_filter);
  table->add_WebResourceRequested = reinterpret_cast<decltype(table->add_WebResourceRequested)>(&webview_add_resource);
  table->add_NavigationStarting = reinterpret_cast<decltype(table->add_NavigationStarting)>(&webview_add_navigation);
  table->add_NewWindowRequested = reinterpret_cast<decltype(table->add_NewWindowRequested)>(&webview_add_new_window);
  table->add_ContextMenuRequested = reinterpret_cast<decltype(table->add_ContextMenuRequested)>(&webview_add_context_menu);
  table->add_DownloadStarting = reinterpret_cast<decltype(table->add_DownloadStarting)>(&webview_add_download);
  table->add_WindowCloseRequested = reinterpret_cast<decltype(table->add_WindowCloseRequested)>(&webview_add_other);
  table->add_ProcessFailed = reinterpret_cast<decltype(table->add_ProcessFailed)>(&webview_add_process_failed);
  table->add_NavigationCompleted = reinterpret_cast<decltype(table->add_NavigationCompleted)>(&webview_add_navigation_completed);
  table->add_SourceChanged = reinterpret_cast<decltype(table->add_SourceChanged)>(&webview_add_source_changed);
  table->Reload = reinterpret_cast<decltype(table->Reload)>(&webview_reload);
  table->get_Source = reinterpret_cast<decltype(table->get_Source)>(&webview_source);
  table->ExecuteScript = reinterpret_cast<decltype(table->ExecuteScript)>(&webview_execute_script);
  table->AddWebResourceRequestedFilterWithRequestSourceKinds =
      reinterpret_cast<decltype(table->AddWebResourceRequestedFilterWithRequestSourceKinds)>(&webview_filter_with_kinds);
  std::vector<const IID*> iids = {&IID_ICoreWebView2,    &IID_ICoreWebView2_2, &IID_ICoreWebView2_3, &IID_ICoreWebView2_4,
                                  &IID_ICoreWebView2_5,  &IID_ICoreWebView2_6, &IID_ICoreWebView2_7, &IID_ICoreWebView2_8,
                                  &IID_ICoreWebView2_9,  &IID_ICoreWebView2_10, &IID_ICoreWebView2_11};
  // A runtime as of version 22 of the interface knows the filter by
  // request source.
  if (g_webview_version >= 22) {
    iids.insert(iids.end(), {&IID_ICoreWebView2_12, &IID_ICoreWebView2_13, &IID_ICoreWebView2_14, &IID_ICoreWebView2_15,
                             &IID_ICoreWebView2_16, &IID_ICoreWebView2_17, &IID_ICoreWebView2_18, &IID_ICoreWebView2_19,
                             &IID_ICoreWebView2_20, &IID_ICoreWebView2_21, &IID_ICoreWebView2_22});
  }
  g_webview = make_object<WebView>(table, std::move(iids));
  g_webview->settings = settings;
}

}  // namespace zfd
