// The objects of webview2-double.dll (double_objects.hpp).
#define CINTERFACE
#define COBJMACROS
#include "desktop/src/window/webview2/testing/double_objects.hpp"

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




HRESULT STDMETHODCALLTYPE deferral_complete(ICoreWebView2Deferral* self) {
  auto* deferral = self_of<Deferral>(self);
  record("Deferral.Complete");
  std::lock_guard<std::mutex> hold(g_lock);
  deferral->exchange->text = *deferral->answer;
  deferral->exchange->answered = true;
  g_changed.notify_all();
  return S_OK;
}


HRESULT STDMETHODCALLTYPE args_request(ICoreWebView2WebResourceRequestedEventArgs* self, ICoreWebView2WebResourceRequest** out) {
  auto* args = self_of<ResourceArgs>(self);
  args->request->lpVtbl->AddRef(args->request);
  *out = args->request;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE args_put_response(ICoreWebView2WebResourceRequestedEventArgs* self, ICoreWebView2WebResourceResponse* response) {
  auto* answer = self_of<Response>(response);
  *self_of<ResourceArgs>(self)->answer = std::to_string(answer->status) + "\n" + answer->headers + "\n\n" + answer->body;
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
  deferral->exchange = args->exchange;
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
  handler->lpVtbl->AddRef(handler);
  *slot = handler;
  token->value = 1;
  record(std::string("WebView.") + name);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE webview_settings(ICoreWebView2_11* self, ICoreWebView2Settings** out) {
  auto* settings = self_of<WebView>(self)->settings;
  ++settings->references;
  *out = as<ICoreWebView2Settings>(settings);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE webview_navigate(ICoreWebView2_11*, LPCWSTR uri) {
  record("WebView.Navigate " + utf8(uri));
  std::lock_guard<std::mutex> hold(g_lock);
  g_navigated = true;
  g_changed.notify_all();
  return S_OK;
}
HRESULT STDMETHODCALLTYPE webview_add_script(ICoreWebView2_11*, LPCWSTR script,
                                             ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  const std::string text = utf8(script);
  record("WebView.AddScriptToExecuteOnDocumentCreated " + std::to_string(text.size()) + " bytes: " + text.substr(0, 60));
  if (handler) {
    handler->lpVtbl->AddRef(handler);
    post_to_window_thread([handler] {
      invoke(handler, S_OK, static_cast<LPCWSTR>(L"script-1"));
      handler->lpVtbl->Release(handler);
    });
  }
  return S_OK;
}
HRESULT STDMETHODCALLTYPE webview_filter(ICoreWebView2_11*, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  record("WebView.AddWebResourceRequestedFilter " + utf8(uri) + " " + std::to_string(static_cast<int>(context)));
  return S_OK;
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
HRESULT STDMETHODCALLTYPE webview_add_download(ICoreWebView2_11*, ICoreWebView2DownloadStartingEventHandler*, EventRegistrationToken* token) {
  token->value = 2;
  record("WebView.add_DownloadStarting");
  return S_OK;
}
HRESULT STDMETHODCALLTYPE webview_add_other(ICoreWebView2_11*, IUnknown*, EventRegistrationToken* token) {
  token->value = 3;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE controller_put_bounds(ICoreWebView2Controller*, RECT bounds) {
  record("Controller.put_Bounds " + std::to_string(bounds.right - bounds.left) + "x" + std::to_string(bounds.bottom - bounds.top));
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_put_visible(ICoreWebView2Controller*, BOOL visible) {
  record(std::string("Controller.put_IsVisible ") + (visible ? "1" : "0"));
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_webview(ICoreWebView2Controller*, ICoreWebView2** out) {
  ++g_webview->references;
  *out = reinterpret_cast<ICoreWebView2*>(g_webview);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_close(ICoreWebView2Controller*) {
  record("Controller.Close");
  // The next window's test waits for that window's navigation.
  std::lock_guard<std::mutex> hold(g_lock);
  g_navigated = false;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_ok(ICoreWebView2Controller*) { return S_OK; }
HRESULT STDMETHODCALLTYPE controller_focus(ICoreWebView2Controller*, COREWEBVIEW2_MOVE_FOCUS_REASON) {
  record("Controller.MoveFocus");
  return S_OK;
}

HRESULT STDMETHODCALLTYPE environment_create_controller(ICoreWebView2Environment* self, HWND parent,
                                                         ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  static auto* table = [] {
    auto* t = new_table<ICoreWebView2ControllerVtbl>();
    t->put_Bounds = controller_put_bounds;
    t->put_IsVisible = controller_put_visible;
    t->get_CoreWebView2 = controller_webview;
    t->Close = controller_close;
    t->NotifyParentWindowPositionChanged = controller_ok;
    t->MoveFocus = controller_focus;
    return t;
  }();
  record("Environment.CreateCoreWebView2Controller");
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_parent = parent;
  }
  (void)self;
  handler->lpVtbl->AddRef(handler);
  // The runtime answers later, from the message loop.
  post_to_window_thread([handler] {
    auto* controller = make_object<Controller>(table, {&IID_ICoreWebView2Controller});
    invoke(handler, S_OK, as<ICoreWebView2Controller>(controller));
    release(controller);
    handler->lpVtbl->Release(handler);
  });
  return S_OK;
}
HRESULT STDMETHODCALLTYPE environment_create_response(ICoreWebView2Environment*, IStream* content, int status, LPCWSTR reason,
                                                       LPCWSTR headers, ICoreWebView2WebResourceResponse** out) {
  static auto* table = new_table<ICoreWebView2WebResourceResponseVtbl>();
  auto* response = make_object<Response>(table, {&IID_ICoreWebView2WebResourceResponse});
  response->status = status;
  response->headers = utf8(headers);
  if (content) {
    char buffer[4096];
    ULONG read = 0;
    while (SUCCEEDED(content->lpVtbl->Read(content, buffer, sizeof buffer, &read)) && read > 0) response->body.append(buffer, read);
  }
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

  auto* table = new_table<ICoreWebView2_11Vtbl>();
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
  table->add_ProcessFailed = reinterpret_cast<decltype(table->add_ProcessFailed)>(&webview_add_other);
  g_webview = make_object<WebView>(table, {&IID_ICoreWebView2, &IID_ICoreWebView2_2, &IID_ICoreWebView2_3, &IID_ICoreWebView2_4,
                                           &IID_ICoreWebView2_5, &IID_ICoreWebView2_6, &IID_ICoreWebView2_7, &IID_ICoreWebView2_8,
                                           &IID_ICoreWebView2_9, &IID_ICoreWebView2_10, &IID_ICoreWebView2_11});
  g_webview->settings = settings;
}

}  // namespace zfd
