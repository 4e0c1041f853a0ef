#include "core/nettest/faulty_server.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <string_view>

namespace zf::nettest {

struct FaultyHttpsServer::Context {
  SSL_CTX* ssl = nullptr;
  ~Context() { SSL_CTX_free(ssl); }
};

namespace {

constexpr auto kLongestHold = std::chrono::seconds(60);

bool write_all(SSL* ssl, std::string_view bytes) {
  while (!bytes.empty()) {
    const int written = SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()));
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Reads until the blank line that ends a request head; false on a closed or
// failed connection, or a head over 64 KiB.
bool read_request_head(SSL* ssl) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    const int got = SSL_read(ssl, buffer, sizeof buffer);
    if (got <= 0 || head.size() > 65536) return false;
    head.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

std::string response_head(std::size_t content_length) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(content_length) +
         "\r\nConnection: close\r\n\r\n";
}

X509Ptr make_certificate(EVP_PKEY* key, const std::string& common_name, long serial, std::chrono::seconds not_before,
                         std::chrono::seconds not_after) {
  X509Ptr certificate(X509_new());
  X509_set_version(certificate.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), static_cast<long>(not_before.count()));
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), static_cast<long>(not_after.count()));
  X509_set_pubkey(certificate.get(), key);
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name.c_str()), -1,
                             -1, 0);
  return certificate;
}

}  // namespace

FaultyHttpsServer::FaultyHttpsServer(const IssuedCertificate& certificate, ServerFault fault)
    : context_(new Context), fault_(fault) {
  context_->ssl = SSL_CTX_new(TLS_server_method());
  if (context_->ssl == nullptr || SSL_CTX_use_certificate(context_->ssl, certificate.certificate.get()) != 1 ||
      SSL_CTX_use_PrivateKey(context_->ssl, certificate.key.get()) != 1) {
    delete context_;
    throw std::runtime_error("TLS context for the faulty server failed");
  }

  try {
    const auto listener = listen_on_loopback(16);
    listener_ = listener.socket;
    port_ = listener.port;
  } catch (...) {
    delete context_;
    throw;
  }
  thread_ = std::thread([this] { serve(); });
}

FaultyHttpsServer::~FaultyHttpsServer() {
  released_ = true;
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  close_socket(listener_);
  delete context_;
}

std::string FaultyHttpsServer::connect_to_entry(const std::string& host) const {
  return host + ":443:127.0.0.1:" + std::to_string(port_);
}

void FaultyHttpsServer::serve() {
  while (!stopping_) {
    const SocketHandle socket = accept_within(listener_, std::chrono::milliseconds(50));
    if (socket == kNoSocket) continue;
    // A client that never finishes its handshake or request cannot hold the
    // server for long.
    limit_send_and_receive(socket, std::chrono::seconds(5));
    serve_connection(socket);
  }
}

void FaultyHttpsServer::serve_connection(SocketHandle socket) {
  SSL* ssl = SSL_new(context_->ssl);
  // OpenSSL takes a Windows SOCKET as an int as well.
  SSL_set_fd(ssl, static_cast<int>(socket));
  bool reset = false;
  if (SSL_accept(ssl) == 1 && read_request_head(ssl)) {
    ++requests_read_;
    bool hold = false;
    switch (fault_) {
      case ServerFault::None:
        write_all(ssl, response_head(2) + "ok");
        break;
      case ServerFault::StallAfterHeaders:
        hold = write_all(ssl, response_head(100));
        break;
      case ServerFault::StallInBody:
        hold = write_all(ssl, response_head(100) + std::string(10, 'b'));
        break;
      case ServerFault::ResetMidBody:
        write_all(ssl, response_head(65536) + std::string(4096, 'b'));
        reset = true;
        break;
    }
    const auto until = std::chrono::steady_clock::now() + kLongestHold;
    while (hold && !released_ && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (reset) {
    // Closing with a zero linger time sends RST instead of FIN; no TLS
    // close_notify goes out first.
    reset_on_close(socket);
  } else {
    SSL_shutdown(ssl);
  }
  SSL_free(ssl);
  close_socket(socket);
  ERR_clear_error();
}

CertificateWithRoot issue_with_validity(const std::vector<std::string>& dns_names, std::chrono::seconds not_before,
                                        std::chrono::seconds not_after) {
  using std::chrono::hours;
  KeyPtr root_key = make_key();
  X509Ptr root = make_certificate(root_key.get(), "Zenfold Test Validity Root", 1, -hours(24 * 30), hours(24 * 30));
  X509_set_issuer_name(root.get(), X509_get_subject_name(root.get()));
  add_extension(root.get(), root.get(), NID_basic_constraints, "critical,CA:TRUE");
  add_extension(root.get(), root.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  add_extension(root.get(), root.get(), NID_subject_key_identifier, "hash");
  if (X509_sign(root.get(), root_key.get(), EVP_sha256()) == 0) throw std::runtime_error("signing the root failed");

  CertificateWithRoot result;
  result.certificate.key = make_key();
  X509* leaf = nullptr;
  result.certificate.certificate = make_certificate(result.certificate.key.get(),
                                                    dns_names.empty() ? "localhost" : dns_names.front(), 2, not_before,
                                                    not_after);
  leaf = result.certificate.certificate.get();
  X509_set_issuer_name(leaf, X509_get_subject_name(root.get()));
  std::string alt_names;
  for (const auto& name : dns_names) alt_names += "DNS:" + name + ",";
  alt_names += "IP:127.0.0.1";
  add_extension(leaf, root.get(), NID_basic_constraints, "critical,CA:FALSE");
  add_extension(leaf, root.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
  add_extension(leaf, root.get(), NID_ext_key_usage, "serverAuth");
  add_extension(leaf, root.get(), NID_subject_key_identifier, "hash");
  add_extension(leaf, root.get(), NID_authority_key_identifier, "keyid:always");
  add_extension(leaf, root.get(), NID_subject_alt_name, alt_names.c_str());
  if (X509_sign(leaf, root_key.get(), EVP_sha256()) == 0) throw std::runtime_error("signing the certificate failed");

  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, root.get());
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  result.root_pem.assign(data, static_cast<std::size_t>(length));
  BIO_free(bio);
  return result;
}

}  // namespace zf::nettest
