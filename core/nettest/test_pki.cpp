/*
 * Builds X.509 certificates for TLS tests with OpenSSL. make_certificate fills in serial number,
 * validity, public key and subject; the constructor and issue() then add the issuer name and the
 * extensions and sign last, because the signature covers all of that. The root is signed with its
 * own key, which also signs what issue() makes, so a client that trusts pem() can verify those
 * servers.
 */
#include "core/nettest/test_pki.hpp"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace zf::nettest {

KeyPtr make_key() {
  KeyPtr key(EVP_EC_gen("P-256"));
  if (!key) throw std::runtime_error("EC key generation failed");
  return key;
}

void add_extension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  // No configuration database is attached, so extension values have to be complete in themselves
  // and cannot refer to configuration sections.
  X509V3_set_ctx_nodb(&context);
  // Values such as "hash" and "keyid" are computed from these two certificates. For the root, both
  // are the same object.
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) throw std::runtime_error("bad certificate extension");
  // The certificate stores its own copy, so the extension is still freed here; -1 appends it after
  // the existing ones.
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

namespace {

X509Ptr make_certificate(EVP_PKEY* subject_key, const std::string& common_name) {
  // Shared by the whole process: roots all carry the same name, so separate counters would give
  // different certificates the same issuer and serial number.
  static std::atomic<long> serial{1000};
  X509Ptr certificate(X509_new());
  // X.509 versions count from zero, so 2 means version 3, the one that allows extensions.
  X509_set_version(certificate.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial++);
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24L * 3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 10L * 24 * 3600);
  // The certificate takes its own reference to the key; the caller's KeyPtr stays the owner of its
  // own.
  X509_set_pubkey(certificate.get(), subject_key);
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name.c_str()), -1,
                             -1, 0);
  return certificate;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority() : key_(make_key()) {
  root_ = make_certificate(key_.get(), "Zenfold Test Root");
  // Issuer equal to subject is what marks the root as self-issued.
  X509_set_issuer_name(root_.get(), X509_get_subject_name(root_.get()));
  add_extension(root_.get(), root_.get(), NID_basic_constraints, "critical,CA:TRUE");
  add_extension(root_.get(), root_.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // The identifier is a hash of the public key, so the key has to be in the certificate already.
  // issue() relies on this extension for its authority key identifier.
  add_extension(root_.get(), root_.get(), NID_subject_key_identifier, "hash");
  if (X509_sign(root_.get(), key_.get(), EVP_sha256()) == 0) throw std::runtime_error("signing the root failed");
}

IssuedCertificate TestCertificateAuthority::issue(const std::vector<std::string>& dns_names) const {
  IssuedCertificate issued;
  issued.key = make_key();
  issued.certificate = make_certificate(issued.key.get(), dns_names.empty() ? "localhost" : dns_names.front());
  X509_set_issuer_name(issued.certificate.get(), X509_get_subject_name(root_.get()));
  std::string alt_names;
  // Names a.test and b.test give "DNS:a.test,DNS:b.test," and the IP entry completes the list.
  // With no names the IP entry stands alone, so there is never a trailing comma.
  for (const auto& name : dns_names) alt_names += "DNS:" + name + ",";
  alt_names += "IP:127.0.0.1";
  add_extension(issued.certificate.get(), root_.get(), NID_basic_constraints, "critical,CA:FALSE");
  add_extension(issued.certificate.get(), root_.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
  add_extension(issued.certificate.get(), root_.get(), NID_ext_key_usage, "serverAuth");
  add_extension(issued.certificate.get(), root_.get(), NID_subject_key_identifier, "hash");
  // Copies the root's subject key identifier; "always" makes this fail if the root has none.
  add_extension(issued.certificate.get(), root_.get(), NID_authority_key_identifier, "keyid:always");
  add_extension(issued.certificate.get(), root_.get(), NID_subject_alt_name, alt_names.c_str());
  if (X509_sign(issued.certificate.get(), key_.get(), EVP_sha256()) == 0) {
    throw std::runtime_error("signing a server certificate failed");
  }
  return issued;
}

std::string TestCertificateAuthority::pem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, root_.get());
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  // data points into the BIO's own buffer, so the text has to be copied before BIO_free.
  std::string text(data, static_cast<std::size_t>(length));
  BIO_free(bio);
  return text;
}

std::filesystem::path TestCertificateAuthority::write_pem(const std::filesystem::path& dir,
                                                          const std::string& name) const {
  const auto path = dir / name;
  // The temporary stream is closed at the end of this statement, so the file is written out before
  // the path is returned.
  std::ofstream(path, std::ios::binary) << pem();
  return path;
}

}  // namespace zf::nettest
