#pragma once
// The double's objects (webview2_double_objects.cpp), for the loader's entries
// and the driving functions (webview2_double.cpp).
#include "desktop/src/window/webview2/testing/double_com.hpp"

namespace zfd {

struct HeaderIterator : Object {
  std::vector<std::pair<std::string, std::string>> headers;
  std::size_t at = 0;
};

struct RequestHeaders : Object {
  std::vector<std::pair<std::string, std::string>> headers;
};

struct Request : Object {
  std::string method, uri, body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// What the test reads back: set when the answer is final.
struct Exchange {
  bool answered = false;
  std::string text;
};

struct Response : Object {
  int status = 0;
  std::string headers;
  IStream* content = nullptr;  // read once the answer is final, on another thread
};

// The answer of one request as the window sets it: the response put and
// whether the request was finished (its deferral completed, or its event
// returned without one).
struct Answer {
  std::shared_ptr<Exchange> exchange = std::make_shared<Exchange>();
  Response* response = nullptr;
  bool finished = false;
};

struct Deferral : Object {
  std::shared_ptr<Answer> answer;
};

struct ResourceArgs : Object {
  ICoreWebView2WebResourceRequest* request = nullptr;
  std::shared_ptr<Answer> answer = std::make_shared<Answer>();
  bool deferred = false;
};

// Finishes a request: its response's stream is read later, on a thread of
// its own, as the runtime reads it; then the exchange is answered.
void finish_answer(const std::shared_ptr<Answer>& answer);

struct NavigationArgs : Object {
  std::string uri;
  BOOL user = FALSE;
  BOOL flag = FALSE;  // Cancel or Handled
};

struct ProcessFailedArgs : Object {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
};

struct MenuItem : Object {
  std::string name;
};

struct MenuItems : Object {
  std::vector<std::string> names;
};

struct MenuTarget : Object {
  BOOL editable = FALSE, selection = FALSE;
};

struct MenuArgs : Object {
  MenuItems* items = nullptr;
  MenuTarget* target = nullptr;
  BOOL handled = FALSE;
};

struct Settings : Object {};


// A URI pattern the window registered and the request sources it covers.
struct Filter {
  std::string pattern;
  unsigned kinds = 0;
};

struct WebView : Object {
  Settings* settings = nullptr;
  // Every call fails once the controller was closed or the browser process
  // ended.
  bool closed = false;
  bool script_ready = false;
  std::string source;
  std::vector<Filter> filters;
  ICoreWebView2WebResourceRequestedEventHandler* on_resource = nullptr;
  ICoreWebView2NavigationStartingEventHandler* on_navigation = nullptr;
  ICoreWebView2NavigationCompletedEventHandler* on_navigation_completed = nullptr;
  ICoreWebView2SourceChangedEventHandler* on_source_changed = nullptr;
  ICoreWebView2NewWindowRequestedEventHandler* on_new_window = nullptr;
  ICoreWebView2ContextMenuRequestedEventHandler* on_context_menu = nullptr;
  ICoreWebView2ProcessFailedEventHandler* on_process_failed = nullptr;
};

struct Controller : Object {
  WebView* view = nullptr;
};

struct Environment : Object {};

inline WebView* g_webview = nullptr;

// False (and a violation recorded) when `view` can no longer be called.
inline bool alive(const WebView* view, const char* call) {
  if (!view || !view->closed) return true;
  violation(std::string(call) + " after Close");
  return false;
}
inline constexpr HRESULT kClosedResult = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

// True when a filter of the web view covers `uri` from a source of `kind`.
bool covered(const WebView* view, const std::string& uri, unsigned kind);
// Raises WebResourceRequested for one request on the window's thread (the
// caller's), as the runtime would: refused (status -2) when no filter covers
// it. Answers the exchange the answer will be in.
std::shared_ptr<Exchange> raise_request(const std::string& method, const std::string& uri, const std::string& body,
                                        const std::vector<std::pair<std::string, std::string>>& headers, unsigned kind);
// Loads `uri` as a document: NavigationStarting, the document's own request
// and, once answered, SourceChanged and NavigationCompleted.
void load_document(const std::string& uri);
void raise_source_changed();

HRESULT STDMETHODCALLTYPE iterator_current(ICoreWebView2HttpHeadersCollectionIterator* self, LPWSTR* name, LPWSTR* value);
HRESULT STDMETHODCALLTYPE iterator_has(ICoreWebView2HttpHeadersCollectionIterator* self, BOOL* has);
HRESULT STDMETHODCALLTYPE iterator_next(ICoreWebView2HttpHeadersCollectionIterator* self, BOOL* more);
HRESULT STDMETHODCALLTYPE headers_iterator(ICoreWebView2HttpRequestHeaders* self, ICoreWebView2HttpHeadersCollectionIterator** out);
HRESULT STDMETHODCALLTYPE request_uri(ICoreWebView2WebResourceRequest* self, LPWSTR* uri);
HRESULT STDMETHODCALLTYPE request_method(ICoreWebView2WebResourceRequest* self, LPWSTR* method);
HRESULT STDMETHODCALLTYPE request_content(ICoreWebView2WebResourceRequest* self, IStream** content);
HRESULT STDMETHODCALLTYPE request_headers(ICoreWebView2WebResourceRequest* self, ICoreWebView2HttpRequestHeaders** out);
HRESULT STDMETHODCALLTYPE deferral_complete(ICoreWebView2Deferral* self);
HRESULT STDMETHODCALLTYPE args_request(ICoreWebView2WebResourceRequestedEventArgs* self, ICoreWebView2WebResourceRequest** out);
HRESULT STDMETHODCALLTYPE args_put_response(ICoreWebView2WebResourceRequestedEventArgs* self, ICoreWebView2WebResourceResponse* response);
HRESULT STDMETHODCALLTYPE args_deferral(ICoreWebView2WebResourceRequestedEventArgs* self, ICoreWebView2Deferral** out);
HRESULT STDMETHODCALLTYPE navigation_uri(void* self, LPWSTR* uri);
HRESULT STDMETHODCALLTYPE navigation_user(void* self, BOOL* user);
HRESULT STDMETHODCALLTYPE navigation_put_flag(void* self, BOOL value);
HRESULT STDMETHODCALLTYPE item_name(ICoreWebView2ContextMenuItem* self, LPWSTR* name);
HRESULT STDMETHODCALLTYPE items_count(ICoreWebView2ContextMenuItemCollection* self, UINT32* count);
HRESULT STDMETHODCALLTYPE items_at(ICoreWebView2ContextMenuItemCollection* self, UINT32 index, ICoreWebView2ContextMenuItem** out);
HRESULT STDMETHODCALLTYPE items_remove(ICoreWebView2ContextMenuItemCollection* self, UINT32 index);
HRESULT STDMETHODCALLTYPE target_editable(ICoreWebView2ContextMenuTarget* self, BOOL* value);
HRESULT STDMETHODCALLTYPE target_selection(ICoreWebView2ContextMenuTarget* self, BOOL* value);
HRESULT STDMETHODCALLTYPE menu_items(ICoreWebView2ContextMenuRequestedEventArgs* self, ICoreWebView2ContextMenuItemCollection** out);
HRESULT STDMETHODCALLTYPE menu_target(ICoreWebView2ContextMenuRequestedEventArgs* self, ICoreWebView2ContextMenuTarget** out);
HRESULT STDMETHODCALLTYPE menu_put_handled(ICoreWebView2ContextMenuRequestedEventArgs* self, BOOL handled);
HRESULT STDMETHODCALLTYPE webview_settings(ICoreWebView2_11* self, ICoreWebView2Settings** out);
HRESULT STDMETHODCALLTYPE webview_navigate(ICoreWebView2_11*, LPCWSTR uri);
HRESULT STDMETHODCALLTYPE webview_add_script(ICoreWebView2_11*, LPCWSTR script,
                                             ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler);
HRESULT STDMETHODCALLTYPE webview_filter(ICoreWebView2_11*, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context);
HRESULT STDMETHODCALLTYPE webview_add_resource(ICoreWebView2_11* self, ICoreWebView2WebResourceRequestedEventHandler* handler, EventRegistrationToken* token);
HRESULT STDMETHODCALLTYPE webview_add_navigation(ICoreWebView2_11* self, ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token);
HRESULT STDMETHODCALLTYPE webview_add_new_window(ICoreWebView2_11* self, ICoreWebView2NewWindowRequestedEventHandler* handler, EventRegistrationToken* token);
HRESULT STDMETHODCALLTYPE webview_add_context_menu(ICoreWebView2_11* self, ICoreWebView2ContextMenuRequestedEventHandler* handler, EventRegistrationToken* token);
HRESULT STDMETHODCALLTYPE webview_add_download(ICoreWebView2_11*, ICoreWebView2DownloadStartingEventHandler*, EventRegistrationToken* token);
HRESULT STDMETHODCALLTYPE webview_add_other(ICoreWebView2_11*, IUnknown*, EventRegistrationToken* token);
HRESULT STDMETHODCALLTYPE webview_add_navigation_completed(ICoreWebView2_11* self, ICoreWebView2NavigationCompletedEventHandler* handler, EventRegistrationToken* token);
HRESULT STDMETHODCALLTYPE webview_add_source_changed(ICoreWebView2_11* self, ICoreWebView2SourceChangedEventHandler* handler, EventRegistrationToken* token);
HRESULT STDMETHODCALLTYPE webview_add_process_failed(ICoreWebView2_11* self, ICoreWebView2ProcessFailedEventHandler* handler, EventRegistrationToken* token);
HRESULT STDMETHODCALLTYPE webview_filter_with_kinds(ICoreWebView2_22*, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                                                    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds);
HRESULT STDMETHODCALLTYPE webview_reload(ICoreWebView2_11*);
HRESULT STDMETHODCALLTYPE webview_source(ICoreWebView2_11*, LPWSTR* uri);
HRESULT STDMETHODCALLTYPE webview_execute_script(ICoreWebView2_11*, LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler);
HRESULT STDMETHODCALLTYPE controller_put_bounds(ICoreWebView2Controller*, RECT bounds);
HRESULT STDMETHODCALLTYPE controller_put_visible(ICoreWebView2Controller*, BOOL visible);
HRESULT STDMETHODCALLTYPE controller_webview(ICoreWebView2Controller*, ICoreWebView2** out);
HRESULT STDMETHODCALLTYPE controller_close(ICoreWebView2Controller*);
HRESULT STDMETHODCALLTYPE controller_ok(ICoreWebView2Controller*);
HRESULT STDMETHODCALLTYPE controller_focus(ICoreWebView2Controller*, COREWEBVIEW2_MOVE_FOCUS_REASON);
HRESULT STDMETHODCALLTYPE controller_background(ICoreWebView2Controller2*, COREWEBVIEW2_COLOR colour);
HRESULT STDMETHODCALLTYPE environment_create_controller(ICoreWebView2Environment* self, HWND parent,
                                                         ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler);
HRESULT STDMETHODCALLTYPE environment_create_response(ICoreWebView2Environment*, IStream* content, int status, LPCWSTR reason,
                                                       LPCWSTR headers, ICoreWebView2WebResourceResponse** out);
void make_webview();

}  // namespace zfd
