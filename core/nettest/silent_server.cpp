/*
 * Accepts connections on a background thread and parks them in held_ until destruction. Joining
 * that thread before the sockets are closed is what lets held_ do without a lock.
 */
#include "core/nettest/silent_server.hpp"

#include <chrono>

namespace zf::nettest {

SilentServer::SilentServer() {
  const auto listener = listen_on_loopback(64);
  listener_ = listener.socket;
  port_ = listener.port;
  // Started last, because the thread reads listener_ straight away.
  thread_ = std::thread([this] { accept_all(); });
}

SilentServer::~SilentServer() {
  stopping_ = true;
  thread_.join();
  for (const SocketHandle socket : held_) close_socket(socket);
  close_socket(listener_);
}

std::string SilentServer::connect_to_entry(const std::string& host) const {
  return host + ":443:127.0.0.1:" + std::to_string(port_);
}

void SilentServer::accept_all() {
  while (!stopping_) {
    // The short wait bounds how long the destructor's join takes: an idle loop looks at stopping_
    // about every 50 ms.
    const SocketHandle socket = accept_within(listener_, std::chrono::milliseconds(50));
    if (socket == kNoSocket) continue;
    // Kept open and never read: the peer waits for an answer that never comes.
    held_.push_back(socket);
    ++connections_;
  }
}

}  // namespace zf::nettest
