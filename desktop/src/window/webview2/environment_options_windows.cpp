#include "desktop/src/window/webview2/environment_options.hpp"

#include <atomic>
#include <cstring>
#include <mutex>

namespace zf {
namespace {

// The version the options ask the runtime to be compatible with: the first
// runtime of the SDK's stable line. The window asks for every newer interface
// it uses and works without it, so any installed runtime will do.
constexpr const wchar_t* kCompatibleRuntime = L"86.0.616.0";

LPWSTR task_copy(const std::wstring& text) {
  auto* copy = static_cast<LPWSTR>(::CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy) std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  return copy;
}

class EnvironmentOptions final : public com::Unknown<ICoreWebView2EnvironmentOptions> {
 public:
  explicit EnvironmentOptions(std::wstring language)
      : Unknown(IID_ICoreWebView2EnvironmentOptions), language_(std::move(language)) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override { return get(arguments_, value); }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override { return put(arguments_, value); }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return get(language_, value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return put(language_, value); }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override { return get(version_, value); }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override { return put(version_, value); }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return S_OK; }

 private:
  HRESULT get(const std::wstring& field, LPWSTR* value) {
    if (!value) return E_POINTER;
    std::lock_guard<std::mutex> hold(lock_);
    *value = task_copy(field);
    return *value ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT put(std::wstring& field, LPCWSTR value) {
    std::lock_guard<std::mutex> hold(lock_);
    field = value ? value : L"";
    return S_OK;
  }

  std::mutex lock_;
  std::wstring arguments_;
  std::wstring language_;
  std::wstring version_ = kCompatibleRuntime;
};

}  // namespace

com::Ref<ICoreWebView2EnvironmentOptions> make_environment_options(std::wstring language) {
  return com::Ref<ICoreWebView2EnvironmentOptions>::adopt(new EnvironmentOptions(std::move(language)));
}

}  // namespace zf
