#pragma once
// A local release host for the updater's tests: a real HTTPS server that
// answers for the program's update host through ZF_NET_CONNECT_TO, trusted
// through ZF_NET_CA_FILE, with answers set per path. Header-only, test code.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/net/hosts.hpp"
#include "core/net/url.hpp"
#include "core/nettest/https_server.hpp"
#include "core/nettest/scoped_env.hpp"
#include "core/nettest/test_pki.hpp"
#include "desktop/src/updater/test_support.hpp"

namespace zf::updater::testing {

enum class BodyLength { Announced, Unannounced };

class ReleaseServer {
 public:
  ReleaseServer() : host_(*net::host_of_url(hosts::kUpdateEndpointBase)), server_(ca_, {host_}) {
    server_.routes().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      Answer answer;
      {
        std::lock_guard lock(mutex_);
        auto it = answers_.find(request.path);
        if (it == answers_.end()) {
          response.status = 404;
          response.set_content("not here", "text/plain");
          return;
        }
        answer = it->second;
      }
      response.status = answer.status;
      if (answer.length == BodyLength::Announced) {
        response.set_content(answer.body, "application/octet-stream");
        return;
      }
      auto body = std::make_shared<std::string>(answer.body);
      response.set_chunked_content_provider("application/octet-stream",
                                            [body](std::size_t, httplib::DataSink& sink) {
                                              sink.write(body->data(), body->size());
                                              sink.done();
                                              return true;
                                            });
    });
    server_.start();
    ca_file_ = std::make_unique<nettest::ScopedEnv>("ZF_NET_CA_FILE", ca_.write_pem(dir_.path()).string());
    connect_to_ = std::make_unique<nettest::ScopedEnv>("ZF_NET_CONNECT_TO", server_.connect_to_entry(host_));
  }

  // Answers GET `path` (as in the URL) with `status` and `body`.
  void serve(const std::string& path, int status, std::string body,
             BodyLength length = BodyLength::Announced) {
    std::lock_guard lock(mutex_);
    answers_[path] = Answer{status, std::move(body), length};
  }

  // Paths under the update base, e.g. path_of("/unstable.json").
  static std::string path_of(const std::string& file) {
    const std::string_view base = hosts::kUpdateEndpointBase;
    return std::string(base.substr(base.find('/', base.find("://") + 3))) + file;
  }
  static std::string url_of(const std::string& file) { return std::string(hosts::kUpdateEndpointBase) + file; }

  // Points the update host at a loopback port where nothing listens.
  void make_unreachable() {
    connect_to_ = std::make_unique<nettest::ScopedEnv>("ZF_NET_CONNECT_TO", host_ + ":443:127.0.0.1:1");
  }

  const nettest::LocalHttpsServer& server() const { return server_; }

 private:
  struct Answer {
    int status = 200;
    std::string body;
    BodyLength length = BodyLength::Announced;
  };

  ScratchDir dir_;
  nettest::ScopedNoProxyEnv no_proxy_;
  std::string host_;
  nettest::TestCertificateAuthority ca_;
  nettest::LocalHttpsServer server_;
  std::unique_ptr<nettest::ScopedEnv> ca_file_;
  std::unique_ptr<nettest::ScopedEnv> connect_to_;
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
};

}  // namespace zf::updater::testing
