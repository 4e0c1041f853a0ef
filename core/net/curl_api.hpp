#pragma once
// libcurl and the few OpenSSL calls of the shared certificate store, reached
// through a table filled on first use. Commands that never touch the network
// (`--version`, `invoke core_info`, the readers) then never load libcurl and
// the thirty libraries it brings with it (TLS, Kerberos, LDAP, SSH, ...).
#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <string>

#include "core/util/result.hpp"

namespace zf::net {

struct CurlApi {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_reset) easy_reset;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_share_init) share_init;
  decltype(&::curl_share_setopt) share_setopt;
  decltype(&::curl_share_cleanup) share_cleanup;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_url) url;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_url_strerror) url_strerror;
  decltype(&::curl_version_info) version_info;
  // The OpenSSL that libcurl itself uses, so that the store handed to its
  // TLS contexts is one they understand.
  decltype(&::X509_STORE_new) X509_STORE_new;
  decltype(&::X509_STORE_add_cert) X509_STORE_add_cert;
  decltype(&::X509_STORE_up_ref) X509_STORE_up_ref;
  decltype(&::X509_STORE_free) X509_STORE_free;
  decltype(&::X509_free) X509_free;
  decltype(&::BIO_new_mem_buf) BIO_new_mem_buf;
  decltype(&::BIO_free) BIO_free;
  decltype(&::PEM_read_bio_X509) PEM_read_bio_X509;
  decltype(&::ERR_clear_error) ERR_clear_error;
  decltype(&::SSL_CTX_set_cert_store) SSL_CTX_set_cert_store;
};

// Whether the table can be used: loaded by the first call (thread-safe),
// or the reason it cannot (libcurl missing or incomplete, or built on
// another TLS library than the OpenSSL whose calls the table holds). The
// reason is also written once to standard error. Requests then fail with
// it; the process goes on.
Expected<void, std::string> curl_ready();

// The table; only after curl_ready() succeeded.
const CurlApi& curl();

}  // namespace zf::net
