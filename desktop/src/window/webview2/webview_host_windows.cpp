// The WebView2 side of the window: creating the environment and the
// controller, the settings, and the handlers of the web view's events.
#include <windows.h>
#include <shlwapi.h>

#include <memory>
#include <string>
#include <vector>

#include "core/util/wide_text.hpp"
#include "desktop/src/window/shared/navigation.hpp"
#include "desktop/src/window/shared/window_script.hpp"
#include "desktop/src/window/shared/context_menu.hpp"
#include "desktop/src/window/webview2/window_state.hpp"

namespace zf {
namespace {

std::string read_stream(IStream* stream) {
  std::string data;
  if (!stream) return data;
  char buffer[16384];
  for (;;) {
    ULONG read = 0;
    const HRESULT result = stream->Read(buffer, sizeof buffer, &read);
    if (read > 0) data.append(buffer, read);
    if (FAILED(result) || result == S_FALSE || read == 0) break;
  }
  return data;
}

WebRequest read_request(ICoreWebView2WebResourceRequest* request) {
  WebRequest web;
  LPWSTR text = nullptr;
  if (SUCCEEDED(request->get_Method(&text))) web.method = com::take_text(text);
  text = nullptr;
  if (SUCCEEDED(request->get_Uri(&text))) web.uri = com::take_text(text);
  com::Ref<IStream> content;
  if (SUCCEEDED(request->get_Content(content.put()))) web.body = read_stream(content.get());
  com::Ref<ICoreWebView2HttpRequestHeaders> headers;
  com::Ref<ICoreWebView2HttpHeadersCollectionIterator> iterator;
  if (SUCCEEDED(request->get_Headers(headers.put())) && headers &&
      SUCCEEDED(headers->GetIterator(iterator.put())) && iterator) {
    BOOL has = FALSE;
    while (SUCCEEDED(iterator->get_HasCurrentHeader(&has)) && has) {
      LPWSTR name = nullptr;
      LPWSTR value = nullptr;
      if (SUCCEEDED(iterator->GetCurrentHeader(&name, &value))) {
        web.headers.emplace_back(com::take_text(name), com::take_text(value));
      }
      BOOL more = FALSE;
      if (FAILED(iterator->MoveNext(&more)) || !more) break;
    }
  }
  return web;
}

}  // namespace

// A request waiting for its answer. Made and finished on the window's
// thread; workers only carry its number.
struct PendingResponse {
  com::Ref<ICoreWebView2WebResourceRequestedEventArgs> args;
  com::Ref<ICoreWebView2Deferral> deferral;
};

namespace {

void finish_response(WindowState& state, PendingResponse& pending, const WebResponse& response) {
  if (state.environment) {
    com::Ref<IStream> body;
    if (!response.body.empty()) {
      body = com::Ref<IStream>::adopt(::SHCreateMemStream(reinterpret_cast<const BYTE*>(response.body.data()),
                                                          static_cast<UINT>(response.body.size())));
    }
    const std::wstring reason = widen(reason_phrase(response.status));
    const std::wstring headers = widen(header_block(response.headers));
    com::Ref<ICoreWebView2WebResourceResponse> web_response;
    if (SUCCEEDED(state.environment->CreateWebResourceResponse(body.get(), response.status, reason.c_str(),
                                                               headers.c_str(), web_response.put()))) {
      pending.args->put_Response(web_response.get());
    }
  }
  pending.deferral->Complete();
}

HRESULT on_resource_requested(WindowState* state, ICoreWebView2WebResourceRequestedEventArgs* args) {
  com::Ref<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(request.put())) || !request) return S_OK;
  auto pending = std::make_shared<PendingResponse>();
  pending->args = com::Ref<ICoreWebView2WebResourceRequestedEventArgs>::share(args);
  if (FAILED(args->GetDeferral(pending->deferral.put())) || !pending->deferral) return S_OK;
  const std::uint64_t number = state->next_pending++;
  state->pending.emplace(number, std::move(pending));
  // Answered through the deferral, back on this thread: a command may take
  // long on a worker, and the window keeps running meanwhile. An answer that
  // comes after the window closed finds its request finished already.
  state->router->handle(read_request(request.get()), [state, number](WebResponse response) {
    state->to_ui->post([state, number, response = std::move(response)] {
      const auto found = state->pending.find(number);
      if (found == state->pending.end()) return;
      const auto owned = std::move(found->second);
      state->pending.erase(found);
      finish_response(*state, *owned, response);
    });
  });
  return S_OK;
}

NavigationChoice choose(const std::string& url, bool new_window, bool user_initiated) {
  // WebView2 tells whether a person started the navigation but not with
  // which button or keys; Ctrl- and Shift-clicks reach it as new windows.
  NavigationRequest request;
  request.url = url;
  request.new_window = new_window;
  request.link_click = user_initiated;
  request.mouse_button = user_initiated ? 1 : 0;
  return decide_navigation(request, kVirtualHostOrigin);
}

void open_externally(WindowState& state, const std::string& url) {
  // A link that cannot be opened has no visible effect, as in a browser.
  if (state.config.open_url) (void)state.config.open_url(url);
}

std::optional<EditAction> edit_action_named(std::wstring_view name) {
  if (name == L"cut") return EditAction::Cut;
  if (name == L"copy") return EditAction::Copy;
  if (name == L"paste") return EditAction::Paste;
  if (name == L"selectAll") return EditAction::SelectAll;
  return std::nullopt;
}

// The web view's own menu keeps only the editing items kept_edit_actions
// names for what is under the pointer; with none left no menu opens.
HRESULT on_context_menu(ICoreWebView2ContextMenuRequestedEventArgs* args) {
  com::Ref<ICoreWebView2ContextMenuTarget> target;
  com::Ref<ICoreWebView2ContextMenuItemCollection> items;
  if (FAILED(args->get_ContextMenuTarget(target.put())) || FAILED(args->get_MenuItems(items.put())) || !items) {
    return S_OK;
  }
  BOOL editable = FALSE;
  BOOL selection = FALSE;
  if (target) {
    target->get_IsEditable(&editable);
    target->get_HasSelection(&selection);
  }
  const auto kept = kept_edit_actions({editable != FALSE, selection != FALSE});
  UINT32 count = 0;
  items->get_Count(&count);
  for (UINT32 index = count; index-- > 0;) {
    com::Ref<ICoreWebView2ContextMenuItem> item;
    LPWSTR name = nullptr;
    bool keep = false;
    if (SUCCEEDED(items->GetValueAtIndex(index, item.put())) && item && SUCCEEDED(item->get_Name(&name)) && name) {
      const auto action = edit_action_named(name);
      keep = action && std::find(kept.begin(), kept.end(), *action) != kept.end();
    }
    if (name) ::CoTaskMemFree(name);
    if (!keep) items->RemoveValueAtIndex(index);
  }
  items->get_Count(&count);
  if (count == 0) args->put_Handled(TRUE);
  return S_OK;
}

void configure_settings(WindowState& state) {
  com::Ref<ICoreWebView2Settings> settings;
  if (FAILED(state.webview->get_Settings(settings.put())) || !settings) return;
  const BOOL developer = state.config.developer_tools ? TRUE : FALSE;
  settings->put_AreDevToolsEnabled(developer);
  settings->put_IsStatusBarEnabled(FALSE);
  settings->put_IsZoomControlEnabled(FALSE);
  // The page talks to the program through its own origin's requests, not
  // through web messages.
  settings->put_IsWebMessageEnabled(FALSE);
  settings->put_AreDefaultContextMenusEnabled(TRUE);
  if (auto third = settings.query<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3)) {
    // F5, Ctrl+P, Ctrl+F and the other browser keys: this is a program, not
    // a browser tab.
    third->put_AreBrowserAcceleratorKeysEnabled(developer);
  }
}

void add_handlers(WindowState& state) {
  WindowState* raw = &state;
  EventRegistrationToken token{};
  ICoreWebView2* webview = state.webview.get();
  // Marks the page as shown by a window and gives alert and confirm the
  // window's own boxes (HOSTS.md), before any script of the page runs.
  const std::wstring script = widen(window_script(kVirtualHostOrigin, true));
  webview->AddScriptToExecuteOnDocumentCreated(script.c_str(), nullptr);
  const std::wstring filter = widen(std::string(kVirtualHostOrigin) + "/*");
  webview->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  webview->add_WebResourceRequested(
      com::callback<ICoreWebView2WebResourceRequestedEventHandler>(
          IID_ICoreWebView2WebResourceRequestedEventHandler,
          [raw](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) { return on_resource_requested(raw, args); })
          .get(),
      &token);
  webview->add_NavigationStarting(
      com::callback<ICoreWebView2NavigationStartingEventHandler>(
          IID_ICoreWebView2NavigationStartingEventHandler,
          [raw](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            LPWSTR uri = nullptr;
            BOOL user = FALSE;
            args->get_Uri(&uri);
            args->get_IsUserInitiated(&user);
            const std::string url = com::take_text(uri);
            const NavigationChoice choice = choose(url, false, user != FALSE);
            if (choice != NavigationChoice::Allow) args->put_Cancel(TRUE);
            if (choice == NavigationChoice::OpenExternally) open_externally(*raw, url);
            return S_OK;
          })
          .get(),
      &token);
  webview->add_NewWindowRequested(
      com::callback<ICoreWebView2NewWindowRequestedEventHandler>(
          IID_ICoreWebView2NewWindowRequestedEventHandler,
          [raw](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            LPWSTR uri = nullptr;
            BOOL user = FALSE;
            args->get_Uri(&uri);
            args->get_IsUserInitiated(&user);
            const std::string url = com::take_text(uri);
            // The window never opens a second web view.
            args->put_Handled(TRUE);
            if (choose(url, true, user != FALSE) == NavigationChoice::OpenExternally) open_externally(*raw, url);
            return S_OK;
          })
          .get(),
      &token);
  webview->add_WindowCloseRequested(
      com::callback<ICoreWebView2WindowCloseRequestedEventHandler>(
          IID_ICoreWebView2WindowCloseRequestedEventHandler,
          [raw](ICoreWebView2*, IUnknown*) {
            ::PostMessageW(raw->window, WM_CLOSE, 0, 0);
            return S_OK;
          })
          .get(),
      &token);
  webview->add_ProcessFailed(
      com::callback<ICoreWebView2ProcessFailedEventHandler>(
          IID_ICoreWebView2ProcessFailedEventHandler,
          [raw](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
            COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
            args->get_ProcessFailedKind(&kind);
            if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED && raw->webview) raw->webview->Reload();
            if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
              fail_window(*raw, {WindowFailureKind::NotCreated, "WebView2 的浏览器进程意外退出"});
            }
            return S_OK;
          })
          .get(),
      &token);
  // Nothing is downloaded into the window.
  if (auto fourth = state.webview.query<ICoreWebView2_4>(IID_ICoreWebView2_4)) {
    fourth->add_DownloadStarting(com::callback<ICoreWebView2DownloadStartingEventHandler>(
                                     IID_ICoreWebView2DownloadStartingEventHandler,
                                     [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
                                       args->put_Cancel(TRUE);
                                       args->put_Handled(TRUE);
                                       return S_OK;
                                     })
                                     .get(),
                                 &token);
  }
  if (!state.config.developer_tools) {
    if (auto eleventh = state.webview.query<ICoreWebView2_11>(IID_ICoreWebView2_11)) {
      eleventh->add_ContextMenuRequested(com::callback<ICoreWebView2ContextMenuRequestedEventHandler>(
                                             IID_ICoreWebView2ContextMenuRequestedEventHandler,
                                             [](ICoreWebView2*, ICoreWebView2ContextMenuRequestedEventArgs* args) {
                                               return on_context_menu(args);
                                             })
                                             .get(),
                                         &token);
    }
  }
}

HRESULT on_controller_created(WindowState* state, HRESULT result, ICoreWebView2Controller* controller) {
  if (!state->window) return S_OK;  // closed meanwhile
  if (FAILED(result) || !controller) {
    fail_window(*state, {WindowFailureKind::NotCreated, "无法创建 WebView2 控件：" + hresult_text(result)});
    return S_OK;
  }
  state->controller = com::Ref<ICoreWebView2Controller>::share(controller);
  if (FAILED(controller->get_CoreWebView2(state->webview.put())) || !state->webview) {
    fail_window(*state, {WindowFailureKind::NotCreated, std::string("WebView2 控件没有网页视图")});
    return S_OK;
  }
  configure_settings(*state);
  add_handlers(*state);
  fit_webview(*state);
  controller->put_IsVisible(TRUE);
  focus_webview(*state);
  const std::wstring start = widen(state->config.start_url);
  state->webview->Navigate(start.c_str());
  return S_OK;
}

HRESULT on_environment_created(WindowState* state, HRESULT result, ICoreWebView2Environment* environment) {
  if (!state->window) return S_OK;
  if (FAILED(result) || !environment) {
    fail_window(*state, {WindowFailureKind::NotCreated, "无法创建 WebView2 环境：" + hresult_text(result)});
    return S_OK;
  }
  state->environment = com::Ref<ICoreWebView2Environment>::share(environment);
  const HRESULT started = environment->CreateCoreWebView2Controller(
      state->window, com::callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                         IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                         [state](HRESULT result, ICoreWebView2Controller* controller) {
                           return on_controller_created(state, result, controller);
                         })
                         .get());
  if (FAILED(started)) fail_window(*state, {WindowFailureKind::NotCreated, "无法创建 WebView2 控件：" + hresult_text(started)});
  return S_OK;
}

}  // namespace

Expected<void, WindowFailure> start_webview(WindowState& state) {
  WindowState* raw = &state;
  const std::wstring data_dir = state.config.data_dir.wstring();
  const HRESULT result = state.loader.create_environment(
      nullptr, data_dir.c_str(), nullptr,
      com::callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
          IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
          [raw](HRESULT result, ICoreWebView2Environment* environment) {
            return on_environment_created(raw, result, environment);
          })
          .get());
  if (FAILED(result)) {
    const bool missing = result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    return make_unexpected(WindowFailure{missing ? WindowFailureKind::NoRuntime : WindowFailureKind::NotCreated,
                                         "无法创建 WebView2 环境：" + hresult_text(result)});
  }
  return {};
}

void fit_webview(WindowState& state) {
  if (!state.controller || !state.window) return;
  RECT client{};
  ::GetClientRect(state.window, &client);
  state.controller->put_Bounds(client);
}

void focus_webview(WindowState& state) {
  if (state.controller) state.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void close_webview(WindowState& state) {
  // The requests still waiting get their end now: the runtime holds each
  // until its deferral completes.
  WebResponse closing;
  closing.status = 503;
  closing.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
  closing.body = "window closed";
  auto left = std::move(state.pending);
  state.pending.clear();
  for (auto& [number, pending] : left) finish_response(state, *pending, closing);
  if (state.controller) state.controller->Close();
  state.webview = {};
  state.controller = {};
  state.environment = {};
}

}  // namespace zf
