#pragma once
// A certificate authority made in memory for one test run, and server
// certificates it issues. Nothing here is meant for anything but tests.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zf::nettest {

struct X509Deleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;

// A fresh P-256 key; throws when OpenSSL cannot make one.
KeyPtr make_key();
// Adds one X.509 v3 extension in OpenSSL's configuration syntax; throws on a
// value OpenSSL rejects.
void add_extension(X509* certificate, X509* issuer, int nid, const char* value);

struct IssuedCertificate {
  X509Ptr certificate;
  KeyPtr key;
};

// A self-signed root (P-256 key, valid from one day ago for ten days).
class TestCertificateAuthority {
 public:
  TestCertificateAuthority();

  // A server certificate for the given DNS names (and 127.0.0.1 as an IP
  // name), signed by this authority.
  IssuedCertificate issue(const std::vector<std::string>& dns_names) const;

  // The root certificate in PEM form.
  std::string pem() const;
  // Writes pem() to `dir`/name and returns the path.
  std::filesystem::path write_pem(const std::filesystem::path& dir, const std::string& name = "test-ca.pem") const;

 private:
  X509Ptr root_;
  KeyPtr key_;
};

}  // namespace zf::nettest
