#pragma once
// The driving side of webview2-double.dll, the stand-in for WebView2Loader.dll
// that the window's tests load (Wine cannot run the WebView2 runtime). The DLL
// exports the loader's two entries, built against the same WebView2.h, and
// these functions, with which a test thread plays the page and the runtime:
// each event is raised on the window's thread, as the runtime raises it, and
// the call waits for the window's answer. Every call of the window into the
// double is recorded as one line of text, and so is every call the runtime
// would refuse ("violation: ..."): a deferral completed twice or off the
// window's thread, a call after Close. Like the runtime, it applies the
// window's request filters (URI pattern and request source), creates the
// document only after Navigate returned (NavigationStarting, then the
// document's own request), registers document scripts asynchronously, reads
// response streams later on a thread of its own, and can fail creation or
// raise ProcessFailed when a test asks.
#include <windows.h>

#include <string>

extern "C" {
// Makes GetAvailableCoreWebView2BrowserVersionString fail (no runtime) or succeed.
__declspec(dllexport) void zfd_set_runtime_installed(int installed);
// Makes CreateCoreWebView2EnvironmentWithOptions fail at once with `result`
// (S_OK: succeed again).
__declspec(dllexport) void zfd_set_environment_result(HRESULT result);
// Makes creation fail `times` times through its handler with `result`: the
// environment's (stage 0) or the controller's (stage 1).
__declspec(dllexport) void zfd_fail_creation(int stage, HRESULT result, int times);
// How long the document script's registration takes before it answers.
__declspec(dllexport) void zfd_set_script_delay(int delay_ms);
// The ICoreWebView2_N the next web view offers (22, or 11: no filter by
// request source).
__declspec(dllexport) void zfd_set_webview_version(int version);
// Waits until the window's web view loaded a document (NavigationStarting,
// the document's own request answered); 1 when it did within the time.
__declspec(dllexport) int zfd_wait_for_navigation(int timeout_ms);
// 1 when the last document was created with the window's script in place,
// 0 without it, -1 before any.
__declspec(dllexport) int zfd_document_had_script();
// Raises WebResourceRequested for a request of the page, from a source of
// `kind` (COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_*), and waits for
// the answer (through a deferral or at once). Writes "STATUS\nHEADERS\n\nBODY"
// into `out`, STATUS -2 when no filter of the window covers it; answers its
// length, or -1 when no answer came in time.
__declspec(dllexport) int zfd_request_from(unsigned kind, const char* method, const char* uri, const char* body,
                                           const char* headers, char* out, int out_size, int timeout_ms);
// zfd_request_from for a document's request.
__declspec(dllexport) int zfd_request(const char* method, const char* uri, const char* body, const char* headers,
                                      char* out, int out_size, int timeout_ms);
// Raises one request per line ("METHOD URI [BODY]") in one turn of the
// window's thread and waits for all; writes their statuses, space-separated.
__declspec(dllexport) int zfd_burst(const char* lines, char* out, int out_size, int timeout_ms);
// The page moves to `uri` by itself (SourceChanged).
__declspec(dllexport) int zfd_set_source(const char* uri, int timeout_ms);
// Raises ProcessFailed with `kind`; after the browser process's end the web
// view answers nothing. 1 once the handler returned.
__declspec(dllexport) int zfd_process_failed(int kind, int timeout_ms);
// Adds a line of the test's own to the record.
__declspec(dllexport) void zfd_note(const char* text);
// Forgets the calls recorded so far.
__declspec(dllexport) void zfd_clear_calls();
// How many recorded lines equal `line`.
__declspec(dllexport) int zfd_count(const char* line);
// Raises NavigationStarting; answers 1 when the window cancelled it, -1 on
// time-out.
__declspec(dllexport) int zfd_navigation_starting(const char* uri, int user_initiated, int timeout_ms);
// Raises NewWindowRequested; answers 1 when the window handled it.
__declspec(dllexport) int zfd_new_window_requested(const char* uri, int user_initiated, int timeout_ms);
// Raises ContextMenuRequested with the standard items of a text field
// (editable) or of plain page text; writes the names of the items left,
// comma-separated, and answers 1 when the window handled (suppressed) the menu.
__declspec(dllexport) int zfd_context_menu(int editable, int selection, char* out, int out_size, int timeout_ms);
// The recorded calls, one per line; answers the length written.
__declspec(dllexport) int zfd_calls(char* out, int out_size);
// The parent window the controller was created in.
__declspec(dllexport) HWND zfd_parent_window();
}
