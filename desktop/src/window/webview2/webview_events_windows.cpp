// The handlers of the web view's events: the page's requests, navigations and
// new windows, the context menu and the processes' failures. Every handler
// returns at once: what may wait (a command, the opener, a dialog, making a
// web view anew) runs on a worker or from the message loop afterwards, never
// inside the event (the runtime's threading model forbids nested message
// loops there).
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/util/wide_text.hpp"
#include "desktop/src/window/shared/context_menu.hpp"
#include "desktop/src/window/shared/navigation.hpp"
#include "desktop/src/window/shared/window_script.hpp"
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

// The body as the stream the runtime reads later, on a thread of its own.
com::Ref<IStream> body_stream(const std::string& body) {
  if (body.empty()) return {};
  return com::Ref<IStream>::adopt(
      ::SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size())));
}

}  // namespace

// A request waiting for its answer. Made and finished on the window's
// thread; workers only carry its number.
struct PendingResponse {
  com::Ref<ICoreWebView2WebResourceRequestedEventArgs> args;
  com::Ref<ICoreWebView2Deferral> deferral;
};

namespace {

void finish_response(WindowState& state, PendingResponse& pending, const WebResponse& response, IStream* body) {
  if (state.environment) {
    const std::wstring reason = widen(reason_phrase(response.status));
    const std::wstring headers = widen(header_block(response.headers));
    com::Ref<ICoreWebView2WebResourceResponse> web_response;
    if (SUCCEEDED(state.environment->CreateWebResourceResponse(body, response.status, reason.c_str(), headers.c_str(),
                                                               web_response.put()))) {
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
  // Answered through the deferral, back on this thread: the request is
  // routed once the event has returned, the answer (a command's, a page file
  // un-gzipped) is made on a worker, its body made a stream there, and the
  // window keeps running meanwhile. An answer that comes after the window
  // closed finds its request finished already.
  state->to_ui->post([state, number, web = read_request(request.get())]() mutable {
    state->answer_workers->post([state, number, web = std::move(web)]() mutable {
      state->router->handle(std::move(web), [state, number](WebResponse response) {
        auto body = body_stream(response.body);
        state->to_ui->post([state, number, response = std::move(response), body = std::move(body)] {
          const auto found = state->pending.find(number);
          if (found == state->pending.end()) return;
          const auto owned = std::move(found->second);
          state->pending.erase(found);
          finish_response(*state, *owned, response, body.get());
        });
      });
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

// The opener runs once the event has returned, on a worker of the routes.
void open_externally(WindowState& state, const std::string& url) {
  WindowState* raw = &state;
  state.to_ui->post([raw, url] { raw->routes->open_externally(url); });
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

// Every request of the page's origin reaches the handler: documents, their
// scripts and fetches, and the requests of its workers, which the older
// filter (frames only) does not see.
void add_resource_filter(WindowState& state) {
  const std::wstring filter = widen(std::string(kVirtualHostOrigin) + "/*");
  if (auto kinds = state.webview.query<ICoreWebView2_22>(IID_ICoreWebView2_22)) {
    const HRESULT added = kinds->AddWebResourceRequestedFilterWithRequestSourceKinds(
        filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
    if (SUCCEEDED(added)) return;
  }
  state.webview->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
}

}  // namespace

void finish_pending(WindowState& state) {
  // The runtime holds each request until its deferral completes.
  WebResponse closing;
  closing.status = 503;
  closing.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
  closing.body = "window closed";
  auto left = std::move(state.pending);
  state.pending.clear();
  for (auto& [number, pending] : left) {
    auto body = body_stream(closing.body);
    finish_response(state, *pending, closing, body.get());
  }
}

void add_handlers(WindowState& state) {
  WindowState* raw = &state;
  EventRegistrationToken token{};
  ICoreWebView2* webview = state.webview.get();
  add_resource_filter(state);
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
  webview->add_SourceChanged(
      com::callback<ICoreWebView2SourceChangedEventHandler>(
          IID_ICoreWebView2SourceChangedEventHandler,
          [raw](ICoreWebView2* sender, ICoreWebView2SourceChangedEventArgs*) {
            LPWSTR source = nullptr;
            if (FAILED(sender->get_Source(&source))) return S_OK;
            std::string url = com::take_text(source);
            if (target_on_origin(url, kVirtualHostOrigin)) raw->route = std::move(url);
            return S_OK;
          })
          .get(),
      &token);
  webview->add_NavigationCompleted(
      com::callback<ICoreWebView2NavigationCompletedEventHandler>(
          IID_ICoreWebView2NavigationCompletedEventHandler,
          [raw](ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs*) {
            if (!raw->notice) return S_OK;
            const std::wstring script = widen(window_notice_script(*raw->notice));
            raw->notice.reset();
            sender->ExecuteScript(script.c_str(), nullptr);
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
            // Made good from the message loop: the web view that raised the
            // event may be closed and made anew.
            raw->to_ui->post([raw, kind] { recover_from_process_failure(*raw, kind); });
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

}  // namespace zf
