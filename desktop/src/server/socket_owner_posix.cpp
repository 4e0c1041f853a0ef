#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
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

// Writes `endpoint` into a sock_diag address: IPv4 as itself, or for IPv6
// as ::ffff:a.b.c.d.
void put_address(__be32 (&into)[4], const TcpEndpoint& endpoint, int family) {
  std::memset(into, 0, sizeof into);
  if (family == AF_INET) {
    into[0] = endpoint.address;
    return;
  }
  into[2] = htonl(0x0000FFFF);
  into[3] = endpoint.address;
}

// The uid of the peer's socket from the kernel's socket diagnostics: one
// exact lookup by the connection's addresses and ports, however many
// connections are open (the tables below are read whole). None when the
// kernel has no such socket or cannot be asked.
std::optional<std::uint32_t> diag_owner(const TcpEndpoint& local, const TcpEndpoint& peer, int family) {
  const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return std::nullopt;
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.request.sdiag_family = static_cast<__u8>(family);
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0u;
  // The peer's own socket: its source is the peer, its destination us.
  message.request.id.idiag_sport = htons(peer.port);
  message.request.id.idiag_dport = htons(local.port);
  put_address(message.request.id.idiag_src, peer, family);
  put_address(message.request.id.idiag_dst, local, family);
  message.request.id.idiag_if = 0;
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  std::optional<std::uint32_t> owner;
  timeval limit{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) ==
      static_cast<ssize_t>(sizeof message)) {
    alignas(nlmsghdr) char answer[8192];
    const ssize_t size = ::recv(fd, answer, sizeof answer, 0);
    if (size > 0) {
      auto* header = reinterpret_cast<nlmsghdr*>(answer);
      int left = static_cast<int>(size);
      for (; NLMSG_OK(header, left); header = NLMSG_NEXT(header, left)) {
        if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY) break;
        if (header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) break;
        const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
        owner = found->idiag_uid;
        break;
      }
    }
  }
  ::close(fd);
  return owner;
}

}  // namespace

bool peer_is_this_user(const TcpEndpoint& local, const TcpEndpoint& peer) {
  // The peer's socket is in this network namespace: an IPv4 socket, or one
  // of both families connected to ::ffff:127.0.0.1. The uid is the one the
  // socket was made with. The kernel's text tables are the fallback where
  // socket diagnostics are not available.
  auto owner = diag_owner(local, peer, AF_INET);
  if (!owner) owner = diag_owner(local, peer, AF_INET6);
  if (!owner) owner = socket_owner_in_table(read_table("/proc/net/tcp"), TcpTableFamily::V4, local, peer);
  if (!owner) owner = socket_owner_in_table(read_table("/proc/net/tcp6"), TcpTableFamily::V6, local, peer);
  return owner && *owner == ::geteuid();
}

}  // namespace zf
