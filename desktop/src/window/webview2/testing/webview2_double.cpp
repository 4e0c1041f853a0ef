// webview2-double.dll: see webview2_double.hpp. The COM objects are built on
// the C form of WebView2.h's interfaces: each object's table starts filled
// with a stub answering E_NOTIMPL, and only the methods the window uses are
// set. (The x64 calling convention lets one stub stand for any method.)
#define CINTERFACE
#define COBJMACROS
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "WebView2.h"
#include "desktop/src/window/webview2/testing/webview2_double.hpp"

namespace {

// --- recording --------------------------------------------------------------

std::mutex g_lock;
std::condition_variable g_changed;
std::vector<std::string> g_calls;
bool g_runtime_installed = true;
bool g_navigated = false;
HWND g_parent = nullptr;
HWND g_runner = nullptr;
std::deque<std::function<void()>> g_jobs;

std::string utf8(const wchar_t* text) {
  if (!text) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(size, 1) - 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring wide(const std::string& text) {
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(std::max(size, 1) - 1), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
  return out;
}

LPWSTR task_text(const std::string& text) {
  const std::wstring value = wide(text);
  auto* out = static_cast<LPWSTR>(::CoTaskMemAlloc((value.size() + 1) * sizeof(wchar_t)));
  std::memcpy(out, value.c_str(), (value.size() + 1) * sizeof(wchar_t));
  return out;
}

void record(std::string line) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_calls.push_back(std::move(line));
  g_changed.notify_all();
}

// --- running on the window's thread ------------------------------------------

constexpr UINT kRunJobs = WM_APP + 77;

LRESULT CALLBACK runner_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kRunJobs) return ::DefWindowProcW(window, message, wparam, lparam);
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard<std::mutex> hold(g_lock);
      if (g_jobs.empty()) break;
      job = std::move(g_jobs.front());
      g_jobs.pop_front();
    }
    job();
  }
  return 0;
}

// Made on the thread that creates the environment (the window's thread), so
// its messages are dispatched by the window's message loop.
void make_runner() {
  if (g_runner) return;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = runner_procedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"ZenfoldWebView2Double";
  ::RegisterClassW(&window_class);
  g_runner = ::CreateWindowW(L"ZenfoldWebView2Double", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

void post_to_window_thread(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_jobs.push_back(std::move(job));
  }
  ::PostMessageW(g_runner, kRunJobs, 0, 0);
}

// Runs `job` on the window's thread and waits until `done` says so.
bool run_and_wait(std::function<void()> job, const std::function<bool()>& done, int timeout_ms) {
  post_to_window_thread(std::move(job));
  std::unique_lock<std::mutex> hold(g_lock);
  return g_changed.wait_for(hold, std::chrono::milliseconds(timeout_ms), done);
}

// --- objects -----------------------------------------------------------------

HRESULT STDMETHODCALLTYPE not_implemented() { return E_NOTIMPL; }

// The first member is the interface's table, as COM lays an object out; no
// virtual functions, so nothing comes before it.
struct Object {
  void* table = nullptr;
  std::atomic<long> references{1};
  std::vector<const IID*> iids;
  void (*destroy)(Object*) = nullptr;
};

template <typename T>
T* make_object(void* table, std::vector<const IID*> iids) {
  auto* object = new T;
  object->table = table;
  object->iids = std::move(iids);
  object->destroy = [](Object* base) { delete static_cast<T*>(base); };
  return object;
}

HRESULT STDMETHODCALLTYPE query_interface(void* self, REFIID iid, void** out) {
  auto* object = reinterpret_cast<Object*>(self);
  *out = nullptr;
  bool known = IsEqualIID(iid, IID_IUnknown);
  for (const IID* own : object->iids) known = known || IsEqualIID(iid, *own);
  if (!known) return E_NOINTERFACE;
  ++object->references;
  *out = self;
  return S_OK;
}
ULONG STDMETHODCALLTYPE add_ref(void* self) { return ++reinterpret_cast<Object*>(self)->references; }
ULONG STDMETHODCALLTYPE release(void* self) {
  auto* object = reinterpret_cast<Object*>(self);
  const long left = --object->references;
  if (left == 0) object->destroy(object);
  return static_cast<ULONG>(left);
}

// A table of `Table` with every slot the stub, then IUnknown's three.
template <typename Table>
Table* new_table() {
  auto* table = new Table;
  void** slots = reinterpret_cast<void**>(table);
  for (std::size_t i = 0; i < sizeof(Table) / sizeof(void*); ++i) slots[i] = reinterpret_cast<void*>(&not_implemented);
  table->QueryInterface = reinterpret_cast<decltype(table->QueryInterface)>(&query_interface);
  table->AddRef = reinterpret_cast<decltype(table->AddRef)>(&add_ref);
  table->Release = reinterpret_cast<decltype(table->Release)>(&release);
  return table;
}

template <typename Interface>
Interface* as(Object* object) {
  return reinterpret_cast<Interface*>(object);
}

// The object behind an interface pointer of ours.
template <typename T, typename Interface>
T* self_of(Interface* pointer) {
  return static_cast<T*>(reinterpret_cast<Object*>(pointer));
}

template <typename Handler, typename... Args>
void invoke(Handler* handler, Args... args) {
  if (handler) handler->lpVtbl->Invoke(handler, args...);
}

// --- a web resource request and its answer ------------------------------------

struct HeaderIterator : Object {
  std::vector<std::pair<std::string, std::string>> headers;
  std::size_t at = 0;
};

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

struct RequestHeaders : Object {
  std::vector<std::pair<std::string, std::string>> headers;
};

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

struct Request : Object {
  std::string method, uri, body;
  std::vector<std::pair<std::string, std::string>> headers;
};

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

struct Response : Object {
  int status = 0;
  std::string headers, body;
};

// What the test reads back: set when the answer is final.
struct Exchange {
  bool answered = false;
  std::string text;
};

struct Deferral : Object {
  std::shared_ptr<Exchange> exchange;
  std::shared_ptr<std::string> answer;  // the response text set so far
};

HRESULT STDMETHODCALLTYPE deferral_complete(ICoreWebView2Deferral* self) {
  auto* deferral = self_of<Deferral>(self);
  record("Deferral.Complete");
  std::lock_guard<std::mutex> hold(g_lock);
  deferral->exchange->text = *deferral->answer;
  deferral->exchange->answered = true;
  g_changed.notify_all();
  return S_OK;
}

struct ResourceArgs : Object {
  ICoreWebView2WebResourceRequest* request = nullptr;
  std::shared_ptr<Exchange> exchange = std::make_shared<Exchange>();
  std::shared_ptr<std::string> answer = std::make_shared<std::string>("0\n\n\n");
  bool deferred = false;
};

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

struct NavigationArgs : Object {
  std::string uri;
  BOOL user = FALSE;
  BOOL flag = FALSE;  // Cancel or Handled
};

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

struct MenuItem : Object {
  std::string name;
};
HRESULT STDMETHODCALLTYPE item_name(ICoreWebView2ContextMenuItem* self, LPWSTR* name) {
  *name = task_text(self_of<MenuItem>(self)->name);
  return S_OK;
}

struct MenuItems : Object {
  std::vector<std::string> names;
};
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

struct MenuTarget : Object {
  BOOL editable = FALSE, selection = FALSE;
};
HRESULT STDMETHODCALLTYPE target_editable(ICoreWebView2ContextMenuTarget* self, BOOL* value) {
  *value = self_of<MenuTarget>(self)->editable;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE target_selection(ICoreWebView2ContextMenuTarget* self, BOOL* value) {
  *value = self_of<MenuTarget>(self)->selection;
  return S_OK;
}

struct MenuArgs : Object {
  MenuItems* items = nullptr;
  MenuTarget* target = nullptr;
  BOOL handled = FALSE;
};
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

struct Settings : Object {};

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

struct WebView : Object {
  Settings* settings = nullptr;
  ICoreWebView2WebResourceRequestedEventHandler* on_resource = nullptr;
  ICoreWebView2NavigationStartingEventHandler* on_navigation = nullptr;
  ICoreWebView2NewWindowRequestedEventHandler* on_new_window = nullptr;
  ICoreWebView2ContextMenuRequestedEventHandler* on_context_menu = nullptr;
};
WebView* g_webview = nullptr;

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

struct Controller : Object {};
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
  return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_ok(ICoreWebView2Controller*) { return S_OK; }
HRESULT STDMETHODCALLTYPE controller_focus(ICoreWebView2Controller*, COREWEBVIEW2_MOVE_FOCUS_REASON) {
  record("Controller.MoveFocus");
  return S_OK;
}

struct Environment : Object {};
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

}  // namespace

// --- the loader's entries ------------------------------------------------------------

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
