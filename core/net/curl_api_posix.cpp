// libcurl is opened by its ABI name on first use. OpenSSL is only looked up
// as the copy libcurl itself loaded (RTLD_NOLOAD), after libcurl has said
// that it is built on OpenSSL 3: the certificate store handed to its TLS
// contexts must be one they understand, and no other libssl on the search
// path is ever loaded.
#include <dlfcn.h>

#include <fmt/format.h>

#include <cstdio>
#include <mutex>
#include <string_view>

#include "core/net/curl_api.hpp"

namespace zf::net {
namespace {

constexpr const char* kCurlLibrary = "libcurl.so.4";
constexpr const char* kSslLibrary = "libssl.so.3";
constexpr std::string_view kTlsBackend = "OpenSSL/3.";

std::string last_dl_error() {
  const char* reason = ::dlerror();
  return reason ? reason : "?";
}

template <typename Function>
Expected<void, std::string> bind(void* library, const char* library_name, Function& slot, const char* symbol) {
  slot = reinterpret_cast<Function>(::dlsym(library, symbol));
  if (!slot) return make_unexpected(fmt::format("{} 缺少 {}", library_name, symbol));
  return {};
}

Expected<CurlApi, std::string> load() {
  void* curl = ::dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!curl) return make_unexpected(fmt::format("无法加载 {}：{}", kCurlLibrary, last_dl_error()));
  CurlApi api{};
#define ZF_BIND(library, name, member, symbol) \
  if (auto bound = bind(library, name, api.member, #symbol); !bound) return make_unexpected(bound.error())
#define ZF_CURL(member, symbol) ZF_BIND(curl, kCurlLibrary, member, symbol)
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
  ZF_CURL(version_info, curl_version_info);
  const curl_version_info_data* info = api.version_info(CURLVERSION_NOW);
  const std::string_view backend = info && info->ssl_version ? info->ssl_version : "";
  if (!backend.starts_with(kTlsBackend)) {
    return make_unexpected(fmt::format("{} 使用的 TLS 库不是 OpenSSL 3（{}）", kCurlLibrary,
                                       backend.empty() ? "没有 TLS" : backend));
  }
  void* ssl = ::dlopen(kSslLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (!ssl) return make_unexpected(fmt::format("{} 没有随 {} 一起加载", kSslLibrary, kCurlLibrary));
  // libssl's handle also finds libcrypto's symbols (a dependency of it).
#define ZF_SSL(name) ZF_BIND(ssl, kSslLibrary, name, name)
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
#undef ZF_BIND
  return api;
}

// The outcome of the one load, kept until the process ends.
const Expected<CurlApi, std::string>& loaded() {
  static const Expected<CurlApi, std::string> api = [] {
    auto result = load();
    if (!result) {
      std::fprintf(stderr, "zenfold: 网络请求不可用：%s\n", result.error().c_str());
      std::fflush(stderr);
    }
    return result;
  }();
  return api;
}

}  // namespace

Expected<void, std::string> curl_ready() {
  if (const auto& api = loaded(); !api) return make_unexpected(api.error());
  return {};
}

const CurlApi& curl() { return *loaded(); }

}  // namespace zf::net
