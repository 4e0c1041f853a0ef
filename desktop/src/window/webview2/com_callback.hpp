#pragma once
// Small COM helpers for the WebView2 interfaces, without the Windows SDK's
// WRL: an owning pointer and handler objects made from lambdas.
//
// WebView2.h defines the interface ids (IID_ICoreWebView2 and so on) as
// selectany constants, which GCC honours; it does not honour
// __declspec(uuid), so __uuidof is never used here: every QueryInterface names
// its IID_ constant.
#include <windows.h>

#include <atomic>
#include <utility>

#include "WebView2.h"

namespace zf::com {

// Owns one reference to a COM object.
template <typename T>
class Ref {
 public:
  Ref() = default;
  // Takes over a reference the caller owns.
  static Ref adopt(T* raw) {
    Ref ref;
    ref.raw_ = raw;
    return ref;
  }
  // Adds a reference of its own.
  static Ref share(T* raw) {
    if (raw) raw->AddRef();
    return adopt(raw);
  }
  Ref(const Ref& other) : raw_(other.raw_) {
    if (raw_) raw_->AddRef();
  }
  Ref(Ref&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(raw_, other.raw_);
    return *this;
  }
  ~Ref() {
    if (raw_) raw_->Release();
  }
  T* get() const { return raw_; }
  T* operator->() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  // For out-parameters: releases what is held and gives the slot.
  T** put() {
    *this = Ref();
    return &raw_;
  }
  // The interface `iid` of the same object, or an empty Ref.
  template <typename U>
  Ref<U> query(const IID& iid) const {
    Ref<U> other;
    if (raw_) raw_->QueryInterface(iid, reinterpret_cast<void**>(other.put()));
    return other;
  }

 private:
  T* raw_ = nullptr;
};

// The IUnknown part of an object that implements the one interface
// `Interface`, known by `iid`: it counts its references, starting at one,
// and deletes itself when the last is released.
template <typename Interface>
class Unknown : public Interface {
 public:
  explicit Unknown(const IID& iid) : iid_(iid) {}
  virtual ~Unknown() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  const IID& iid_;
  std::atomic<ULONG> references_{1};
};

template <typename Interface, typename Function, typename... Args>
class Callback final : public Unknown<Interface> {
 public:
  Callback(const IID& iid, Function function) : Unknown<Interface>(iid), function_(std::move(function)) {}

  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

 private:
  Function function_;
};

template <typename Interface, typename Function, typename... Args>
Ref<Interface> make_callback_for(HRESULT (STDMETHODCALLTYPE Interface::*)(Args...), const IID& iid, Function function) {
  return Ref<Interface>::adopt(new Callback<Interface, Function, Args...>(iid, std::move(function)));
}

// A handler object of the WebView2 interface `Interface` (one Invoke
// method) that calls `function` with Invoke's arguments.
template <typename Interface, typename Function>
Ref<Interface> callback(const IID& iid, Function function) {
  return make_callback_for(&Interface::Invoke, iid, std::move(function));
}

// The text of a CoTaskMemAlloc'ed wide string an interface handed out, which
// it frees.
std::string take_text(LPWSTR text);

}  // namespace zf::com
