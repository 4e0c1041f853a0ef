#pragma once
// Trust and routing settings that every libcurl handle of the program gets:
// the built-in root certificates (plus the extra roots of ZF_NET_CA_FILE) and
// the ZF_NET_CONNECT_TO redirections. Neither setting changes the host name
// a request is checked against: the allow-list, the Host header and the
// certificate name check all still see the URL's own host.
#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct x509_store_st;

namespace zf::net {

// The PEM bundle of public root certificates embedded at build time.
std::string_view builtin_root_certificates();

class CurlNetSettings {
 public:
  // Reads the environment once:
  //  ZF_NET_CA_FILE     a PEM file whose certificates are trusted in addition
  //                     to the built-in roots (an unreadable file adds none);
  //  ZF_NET_CONNECT_TO  comma-separated HOST:PORT:CONNECT-HOST:CONNECT-PORT
  //                     entries in libcurl's connect-to form.
  static CurlNetSettings from_environment();

  CurlNetSettings(std::string extra_roots_pem, std::vector<std::string> connect_to);
  CurlNetSettings(CurlNetSettings&&) noexcept = default;
  CurlNetSettings& operator=(CurlNetSettings&&) noexcept = default;

  // Makes `handle` verify servers against the trusted roots only (libcurl's
  // compiled-in CA file and folder are switched off), and sets
  // CURLOPT_CONNECT_TO. The roots are parsed once, here, into a certificate
  // store that every new TLS connection shares, so a connection does not pay
  // for parsing the whole bundle. The store and the connect-to list are owned
  // by this object, which must therefore outlive every transfer of `handle`.
  // Returns the first libcurl error, if any.
  CURLcode apply(CURL* handle) const;

  const std::string& trusted_roots_pem() const { return roots_pem_; }
  const std::vector<std::string>& connect_to() const { return connect_to_; }

 private:
  struct SlistDeleter {
    void operator()(curl_slist* list) const;
  };
  struct StoreDeleter {
    void operator()(x509_store_st* store) const;
  };
  std::string roots_pem_;
  std::unique_ptr<x509_store_st, StoreDeleter> store_;
  std::vector<std::string> connect_to_;
  std::unique_ptr<curl_slist, SlistDeleter> connect_to_list_;
};

// Splits a ZF_NET_CONNECT_TO value at commas, trimming blanks and dropping
// empty entries. Pure.
std::vector<std::string> split_connect_to(std::string_view value);

}  // namespace zf::net
