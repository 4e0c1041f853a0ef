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
  std::string headers, body;
};

struct Deferral : Object {
  std::shared_ptr<Exchange> exchange;
  std::shared_ptr<std::string> answer;  // the response text set so far
};

struct ResourceArgs : Object {
  ICoreWebView2WebResourceRequest* request = nullptr;
  std::shared_ptr<Exchange> exchange = std::make_shared<Exchange>();
  std::shared_ptr<std::string> answer = std::make_shared<std::string>("0\n\n\n");
  bool deferred = false;
};

struct NavigationArgs : Object {
  std::string uri;
  BOOL user = FALSE;
  BOOL flag = FALSE;  // Cancel or Handled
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


struct WebView : Object {
  Settings* settings = nullptr;
  ICoreWebView2WebResourceRequestedEventHandler* on_resource = nullptr;
  ICoreWebView2NavigationStartingEventHandler* on_navigation = nullptr;
  ICoreWebView2NewWindowRequestedEventHandler* on_new_window = nullptr;
  ICoreWebView2ContextMenuRequestedEventHandler* on_context_menu = nullptr;
};

struct Controller : Object {};

struct Environment : Object {};

inline WebView* g_webview = nullptr;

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
HRESULT STDMETHODCALLTYPE controller_put_bounds(ICoreWebView2Controller*, RECT bounds);
HRESULT STDMETHODCALLTYPE controller_put_visible(ICoreWebView2Controller*, BOOL visible);
HRESULT STDMETHODCALLTYPE controller_webview(ICoreWebView2Controller*, ICoreWebView2** out);
HRESULT STDMETHODCALLTYPE controller_close(ICoreWebView2Controller*);
HRESULT STDMETHODCALLTYPE controller_ok(ICoreWebView2Controller*);
HRESULT STDMETHODCALLTYPE controller_focus(ICoreWebView2Controller*, COREWEBVIEW2_MOVE_FOCUS_REASON);
HRESULT STDMETHODCALLTYPE environment_create_controller(ICoreWebView2Environment* self, HWND parent,
                                                         ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler);
HRESULT STDMETHODCALLTYPE environment_create_response(ICoreWebView2Environment*, IStream* content, int status, LPCWSTR reason,
                                                       LPCWSTR headers, ICoreWebView2WebResourceResponse** out);
void make_webview();

}  // namespace zfd
