#pragma once
// The driving side of webview2-double.dll, the stand-in for WebView2Loader.dll
// that the window's tests load (Wine cannot run the WebView2 runtime). The DLL
// exports the loader's two entries, built against the same WebView2.h, and
// these functions, with which a test thread plays the page and the runtime:
// each event is raised on the window's thread, as the runtime raises it, and
// the call waits for the window's answer. Every call of the window into the
// double is recorded as one line of text.
#include <windows.h>

#include <string>

extern "C" {
// Makes GetAvailableCoreWebView2BrowserVersionString fail (no runtime) or succeed.
__declspec(dllexport) void zfd_set_runtime_installed(int installed);
// Makes CreateCoreWebView2EnvironmentWithOptions fail at once with `result`
// (S_OK: succeed again).
__declspec(dllexport) void zfd_set_environment_result(HRESULT result);
// Waits until the window navigated its web view; 1 when it did within the time.
__declspec(dllexport) int zfd_wait_for_navigation(int timeout_ms);
// Raises WebResourceRequested for a request of the page and waits for the
// answer (through a deferral or at once). Writes "STATUS\nHEADERS\n\nBODY"
// into `out`; answers its length, or -1 when no answer came in time.
__declspec(dllexport) int zfd_request(const char* method, const char* uri, const char* body, const char* headers,
                                      char* out, int out_size, int timeout_ms);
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
