#pragma once
// For the store tests: a real HTTPS server standing in for the Steam store
// host (reached through connect-to entries), and a client that trusts it.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/net/hosts.hpp"
#include "core/net/http_client.hpp"
#include "core/nettest/https_server.hpp"
#include "core/nettest/proxies.hpp"
#include "core/nettest/test_pki.hpp"

namespace zf::store::storetest {

class StoreTestServer {
 public:
  // Answers GET /api/appdetails with `answer(appid text, attempt number for
  // that appid starting at 1, response)`.
  using Answer = std::function<void(const std::string& appid, int attempt, httplib::Response& response)>;

  explicit StoreTestServer(Answer answer) : answer_(std::move(answer)) {
    server_ = std::make_unique<nettest::LocalHttpsServer>(ca_, std::vector<std::string>{std::string(hosts::kSteamStore)});
    server_->routes().Get("/api/appdetails", [this](const httplib::Request& request, httplib::Response& response) {
      const int now = ++in_flight_;
      int seen = max_in_flight_.load();
      while (now > seen && !max_in_flight_.compare_exchange_weak(seen, now)) {
      }
      const std::string appid = request.get_param_value("appids");
      int attempt = 0;
      {
        std::lock_guard lock(mutex_);
        attempt = ++attempts_[appid];
        times_[appid].push_back(std::chrono::steady_clock::now());
      }
      // A short hold keeps parallel requests overlapping.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      answer_(appid, attempt, response);
      --in_flight_;
    });
    server_->start();
  }

  // A client whose store requests reach this server.
  std::unique_ptr<net::HttpClient> client() const {
    return std::make_unique<net::HttpClient>(
        net::HttpClientSettings{},
        net::CurlNetSettings(ca_.pem(), {server_->connect_to_entry(std::string(hosts::kSteamStore))}));
  }

  nettest::LocalHttpsServer& server() { return *server_; }
  int max_in_flight() const { return max_in_flight_.load(); }
  int attempts(const std::string& appid) {
    std::lock_guard lock(mutex_);
    return attempts_[appid];
  }
  std::vector<std::chrono::steady_clock::time_point> times(const std::string& appid) {
    std::lock_guard lock(mutex_);
    return times_[appid];
  }

 private:
  nettest::TestCertificateAuthority ca_;
  Answer answer_;
  std::atomic<int> in_flight_{0};
  std::atomic<int> max_in_flight_{0};
  std::mutex mutex_;
  std::map<std::string, int> attempts_;
  std::map<std::string, std::vector<std::chrono::steady_clock::time_point>> times_;
  // Last, so that it is destroyed first: the server's threads stop before
  // the records their handler writes go away.
  std::unique_ptr<nettest::LocalHttpsServer> server_;
};

}  // namespace zf::store::storetest
