#pragma once
// The machinery of webview2-double.dll (webview2_double.hpp): the record of
// calls, the runner that raises events on the window's thread, and COM
// objects on the C form of WebView2.h's interfaces, whose tables start filled
// with a stub answering E_NOTIMPL (the x64 calling convention lets one stub
// stand for any method). Included only by the double's files, which define
// CINTERFACE first.
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "WebView2.h"

namespace zfd {

// --- recording --------------------------------------------------------------

inline std::mutex g_lock;
inline std::condition_variable g_changed;
inline std::vector<std::string> g_calls;
inline bool g_runtime_installed = true;
inline bool g_navigated = false;
inline HWND g_parent = nullptr;
inline HWND g_runner = nullptr;
inline DWORD g_window_thread = 0;
inline std::deque<std::function<void()>> g_jobs;
// How the runtime behaves (webview2_double.hpp's setters).
inline int g_script_delay_ms = 0;
inline int g_webview_version = 22;
inline int g_fail_stage = -1;  // 0 the environment, 1 the controller
inline HRESULT g_fail_result = S_OK;
inline int g_fail_times = 0;
// Whether the last document was created with the window's script in place
// (-1: no document yet).
inline int g_document_marked = -1;

inline std::string utf8(const wchar_t* text) {
  if (!text) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(size, 1) - 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

inline std::wstring wide(const std::string& text) {
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(std::max(size, 1) - 1), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
  return out;
}

inline LPWSTR task_text(const std::string& text) {
  const std::wstring value = wide(text);
  auto* out = static_cast<LPWSTR>(::CoTaskMemAlloc((value.size() + 1) * sizeof(wchar_t)));
  std::memcpy(out, value.c_str(), (value.size() + 1) * sizeof(wchar_t));
  return out;
}

inline void record(std::string line) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_calls.push_back(std::move(line));
  g_changed.notify_all();
}

// A call the runtime would refuse: recorded, so that a test finds it.
inline void violation(const std::string& what) { record("violation: " + what); }

inline bool on_window_thread() { return ::GetCurrentThreadId() == g_window_thread; }

// --- running on the window's thread ------------------------------------------

constexpr UINT kRunJobs = WM_APP + 77;

inline LRESULT CALLBACK runner_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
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
inline void make_runner() {
  g_window_thread = ::GetCurrentThreadId();
  if (g_runner) return;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = runner_procedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"ZenfoldWebView2Double";
  ::RegisterClassW(&window_class);
  g_runner = ::CreateWindowW(L"ZenfoldWebView2Double", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

inline void post_to_window_thread(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_jobs.push_back(std::move(job));
  }
  ::PostMessageW(g_runner, kRunJobs, 0, 0);
}

// Runs `job` on the window's thread and waits until `done` says so.
inline bool run_and_wait(std::function<void()> job, const std::function<bool()>& done, int timeout_ms) {
  post_to_window_thread(std::move(job));
  std::unique_lock<std::mutex> hold(g_lock);
  return g_changed.wait_for(hold, std::chrono::milliseconds(timeout_ms), done);
}

// --- objects -----------------------------------------------------------------

inline HRESULT STDMETHODCALLTYPE not_implemented() { return E_NOTIMPL; }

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

inline HRESULT STDMETHODCALLTYPE query_interface(void* self, REFIID iid, void** out) {
  auto* object = reinterpret_cast<Object*>(self);
  *out = nullptr;
  bool known = IsEqualIID(iid, IID_IUnknown);
  for (const IID* own : object->iids) known = known || IsEqualIID(iid, *own);
  if (!known) return E_NOINTERFACE;
  ++object->references;
  *out = self;
  return S_OK;
}
inline ULONG STDMETHODCALLTYPE add_ref(void* self) { return ++reinterpret_cast<Object*>(self)->references; }
inline ULONG STDMETHODCALLTYPE release(void* self) {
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

}  // namespace zfd
