#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "desktop/src/server/socket_owner.hpp"

namespace zf {
namespace {

std::string read_table(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

bool peer_is_this_user(const TcpEndpoint& local, const TcpEndpoint& peer) {
  // The peer's socket is in this network namespace's tables: /proc/net/tcp,
  // or /proc/net/tcp6 for a socket of both families connected to
  // ::ffff:127.0.0.1. The uid is the one the socket was made with.
  auto owner = socket_owner_in_table(read_table("/proc/net/tcp"), TcpTableFamily::V4, local, peer);
  if (!owner) owner = socket_owner_in_table(read_table("/proc/net/tcp6"), TcpTableFamily::V6, local, peer);
  return owner && *owner == ::geteuid();
}

}  // namespace zf
