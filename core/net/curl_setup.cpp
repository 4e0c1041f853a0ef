#include "core/net/curl_setup.hpp"

#include "core/net/curl_api.hpp"
#include "core/util/env.hpp"
#include "core/util/file.hpp"
#include "core/util/utf8.hpp"

namespace zf::net {
namespace detail {
extern const char kRootCertificates[];
extern const std::size_t kRootCertificatesSize;
}  // namespace detail

std::string_view builtin_root_certificates() {
  return std::string_view(detail::kRootCertificates, detail::kRootCertificatesSize);
}

namespace {

// Parses every certificate of a PEM text into a new store; text between
// certificates is skipped.
X509_STORE* store_from_pem(const std::string& pem) {
  X509_STORE* store = curl().X509_STORE_new();
  // The BIO reads pem's memory without copying it, so pem must stay unchanged until BIO_free.
  BIO* bio = curl().BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  while (X509* certificate = curl().PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    // The store takes its own reference to the certificate, so the one from the parser is released
    // right after.
    curl().X509_STORE_add_cert(store, certificate);
    curl().X509_free(certificate);
  }
  curl().BIO_free(bio);
  curl().ERR_clear_error();  // the read loop ends on an expected "no start line"
  return store;
}

// Called by libcurl for every new TLS context: swaps in the shared store.
CURLcode use_shared_store(CURL*, void* ssl_ctx, void* user) {
  auto* store = static_cast<X509_STORE*>(user);
  // SSL_CTX_set_cert_store takes over one reference and drops it with the context. Without this
  // extra one, the first freed context would release the store that CurlNetSettings still owns.
  curl().X509_STORE_up_ref(store);
  curl().SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(ssl_ctx), store);
  return CURLE_OK;
}

}  // namespace

void CurlNetSettings::StoreDeleter::operator()(x509_store_st* store) const { curl().X509_STORE_free(store); }
void CurlNetSettings::SlistDeleter::operator()(curl_slist* list) const { curl().slist_free_all(list); }

std::vector<std::string> split_connect_to(std::string_view value) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  // With "a, ,b" start goes 0, 2, 4 and then 6, past the size 5: "a" and "b" are kept and the
  // blank is dropped. An empty value takes one round and adds nothing.
  while (start <= value.size()) {
    auto end = value.find(',', start);
    if (end == std::string_view::npos) end = value.size();
    const std::string_view entry = trim_unicode_space(value.substr(start, end - start));
    if (!entry.empty()) entries.emplace_back(entry);
    start = end + 1;
  }
  return entries;
}

CurlNetSettings CurlNetSettings::from_environment() {
  std::string extra;
  if (const auto path = env_var_nonblank("ZF_NET_CA_FILE")) {
    if (auto text = read_file_limited(std::string(trim_unicode_space(*path)), kCertificateFileCap)) extra = std::move(*text);
  }
  std::vector<std::string> connect_to;
  if (const auto value = env_var("ZF_NET_CONNECT_TO")) connect_to = split_connect_to(*value);
  return CurlNetSettings(std::move(extra), std::move(connect_to));
}

CurlNetSettings::CurlNetSettings(std::string extra_roots_pem, std::vector<std::string> connect_to)
    : roots_pem_(builtin_root_certificates()), connect_to_(std::move(connect_to)) {
  // Without libcurl nothing is made; no request will run with these.
  if (!curl_ready()) return;
  if (!extra_roots_pem.empty()) {
    roots_pem_.push_back('\n');
    roots_pem_ += extra_roots_pem;
  }
  store_.reset(store_from_pem(roots_pem_));
  curl_slist* list = nullptr;
  for (const auto& entry : connect_to_) {
    curl_slist* extended = curl().slist_append(list, entry.c_str());
    if (!extended) break;
    list = extended;
  }
  connect_to_list_.reset(list);
}

CURLcode CurlNetSettings::apply(CURL* handle) const {
  // Without these, libcurl would also load its compiled-in CA file and folder.
  curl().easy_setopt(handle, CURLOPT_CAINFO, nullptr);
  curl().easy_setopt(handle, CURLOPT_CAPATH, nullptr);
  // A libcurl whose TLS backend lacks this callback rejects the option; returning the error stops
  // the request before it runs without the shared store.
  CURLcode code = curl().easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &use_shared_store);
  if (code != CURLE_OK) return code;
  code = curl().easy_setopt(handle, CURLOPT_SSL_CTX_DATA, store_.get());
  if (code != CURLE_OK) return code;
  curl().easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to match the host name in the URL.
  curl().easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  return curl().easy_setopt(handle, CURLOPT_CONNECT_TO, connect_to_list_.get());
}

}  // namespace zf::net
