#include "core/nettest/https_server.hpp"

#include <stdexcept>

namespace zf::nettest {

LocalHttpsServer::LocalHttpsServer(const TestCertificateAuthority& ca, const std::vector<std::string>& dns_names)
    : certificate_(ca.issue(dns_names)), server_(certificate_.certificate.get(), certificate_.key.get()) {
  if (!server_.is_valid()) throw std::runtime_error("the test HTTPS server could not be set up");
  // Enough workers that connections kept alive by a client pool never starve
  // new ones.
  server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
  server_.set_tcp_nodelay(true);
  server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
    RecordedRequest recorded;
    recorded.method = request.method;
    recorded.target = request.target;
    recorded.host = request.get_header_value("Host");
    recorded.user_agent = request.get_header_value("User-Agent");
    const auto range = request.headers.equal_range("User-Agent");
    for (auto it = range.first; it != range.second; ++it) recorded.user_agent_headers.push_back(it->second);
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(recorded));
    return httplib::Server::HandlerResponse::Unhandled;
  });
}

LocalHttpsServer::~LocalHttpsServer() { stop(); }

void LocalHttpsServer::start() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the test HTTPS server could not bind a port");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // The port is bound already, so connections queue in the backlog even
  // before the accept loop runs; waiting for it only keeps stop() orderly.
  while (!server_.is_running()) std::this_thread::yield();
}

void LocalHttpsServer::stop() {
  if (thread_.joinable()) {
    server_.stop();
    thread_.join();
  }
}

std::string LocalHttpsServer::connect_to_entry(const std::string& host, int from_port) const {
  return host + ":" + std::to_string(from_port) + ":127.0.0.1:" + std::to_string(port_);
}

std::vector<RecordedRequest> LocalHttpsServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t LocalHttpsServer::request_count() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void LocalHttpsServer::clear_requests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

}  // namespace zf::nettest
