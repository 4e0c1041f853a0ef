/*
 * Fills the CurlApi table by looking up each function by name in two dynamically opened libraries.
 * The first call of curl() runs load(), which opens both libraries and binds slot after slot;
 * later calls return the same table. A library or symbol that is not found ends the process, so
 * callers never see a null slot.
 */
#ifndef _WIN32
// libcurl is opened by its ABI name on first use; OpenSSL is the one libcurl
// itself links (opening it by name only finds the copy already loaded).
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "core/net/curl_api.hpp"

namespace zf::net {
namespace {

constexpr const char* kCurlLibrary = "libcurl.so.4";
constexpr const char* kSslLibrary = "libssl.so.3";

// dlerror is read first because it reports the latest dl failure. _Exit skips exit handlers and
// static destructors and may not flush streams, hence the explicit fflush.
[[noreturn]] void cannot_load(const char* what) {
  const char* reason = ::dlerror();
  std::fprintf(stderr, "zenfold: 无法加载 %s：%s\n", what, reason ? reason : "?");
  std::fflush(stderr);
  std::_Exit(127);
}

void* open_library(const char* name) {
  // RTLD_NOW resolves the library's functions here, so an unresolved one fails at opening and not
  // in the middle of a transfer.
  void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!handle) cannot_load(name);
  return handle;
}

template <typename Function>
void bind(void* library, const char* library_name, Function& slot, const char* symbol) {
  slot = reinterpret_cast<Function>(::dlsym(library, symbol));
  if (!slot) cannot_load(library_name);
}

CurlApi load() {
  void* curl = open_library(kCurlLibrary);
  void* ssl = open_library(kSslLibrary);
  CurlApi api{};
// ZF_CURL(url, curl_url) looks up "curl_url" and stores it in api.url; the OpenSSL members carry
// their symbol's own name, so ZF_SSL needs one argument.
#define ZF_CURL(member, symbol) bind(curl, kCurlLibrary, api.member, #symbol)
#define ZF_SSL(name) bind(ssl, kSslLibrary, api.name, #name)
  ZF_CURL(global_init, curl_global_init);
  ZF_CURL(easy_init, curl_easy_init);
  ZF_CURL(easy_setopt, curl_easy_setopt);
  ZF_CURL(easy_getinfo, curl_easy_getinfo);
  ZF_CURL(easy_perform, curl_easy_perform);
  ZF_CURL(easy_reset, curl_easy_reset);
  ZF_CURL(easy_cleanup, curl_easy_cleanup);
  ZF_CURL(easy_strerror, curl_easy_strerror);
  ZF_CURL(share_init, curl_share_init);
  ZF_CURL(share_setopt, curl_share_setopt);
  ZF_CURL(share_cleanup, curl_share_cleanup);
  ZF_CURL(slist_append, curl_slist_append);
  ZF_CURL(slist_free_all, curl_slist_free_all);
  ZF_CURL(url, curl_url);
  ZF_CURL(url_set, curl_url_set);
  ZF_CURL(url_cleanup, curl_url_cleanup);
  ZF_CURL(url_strerror, curl_url_strerror);
  // libssl's handle also finds libcrypto's symbols (a dependency of it).
  ZF_SSL(X509_STORE_new);
  ZF_SSL(X509_STORE_add_cert);
  ZF_SSL(X509_STORE_up_ref);
  ZF_SSL(X509_STORE_free);
  ZF_SSL(X509_free);
  ZF_SSL(BIO_new_mem_buf);
  ZF_SSL(BIO_free);
  ZF_SSL(PEM_read_bio_X509);
  ZF_SSL(ERR_clear_error);
  ZF_SSL(SSL_CTX_set_cert_store);
#undef ZF_CURL
#undef ZF_SSL
  return api;
}

}  // namespace

const CurlApi& curl() {
  static const CurlApi api = load();
  return api;
}

}  // namespace zf::net
#endif
