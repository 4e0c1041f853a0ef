// On Windows libcurl and OpenSSL are linked into the program (statically,
// see scripts/windows/deps.sh); the table points at them directly.
#include "core/net/curl_api.hpp"

namespace zf::net {

Expected<void, std::string> curl_ready() { return {}; }

const CurlApi& curl() {
  static const CurlApi api{
      &::curl_global_init, &::curl_easy_init, &::curl_easy_setopt, &::curl_easy_getinfo, &::curl_easy_perform,
      &::curl_easy_reset, &::curl_easy_cleanup, &::curl_easy_strerror, &::curl_share_init, &::curl_share_setopt,
      &::curl_share_cleanup, &::curl_slist_append, &::curl_slist_free_all, &::curl_url, &::curl_url_set,
      &::curl_url_cleanup, &::curl_url_strerror, &::curl_version_info, &::X509_STORE_new, &::X509_STORE_add_cert, &::X509_STORE_up_ref,
      &::X509_STORE_free, &::X509_free, &::BIO_new_mem_buf, &::BIO_free, &::PEM_read_bio_X509, &::ERR_clear_error,
      &::SSL_CTX_set_cert_store};
  return api;
}

}  // namespace zf::net
