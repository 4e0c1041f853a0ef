#include <winsock2.h>
#include <ws2tcpip.h>

#include <fmt/format.h>

#include <mutex>

#include "desktop/src/server/loopback_edge.hpp"
#include "desktop/src/server/loopback_socket.hpp"

namespace zf {
namespace {

SOCKET handle_of(SocketHandle socket) { return static_cast<SOCKET>(socket); }

TcpEndpoint endpoint_of(const sockaddr_in& address) { return {address.sin_addr.s_addr, ntohs(address.sin_port)}; }

// Winsock is started once for the process and left running.
void start_winsock() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data{};
    ::WSAStartup(MAKEWORD(2, 2), &data);
  });
}

}  // namespace

Expected<ListeningSocket, std::string> listen_on_loopback(int port) {
  start_winsock();
  const SOCKET socket = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) return make_unexpected(fmt::format("socket: error {}", ::WSAGetLastError()));
  use_port_alone(static_cast<SocketHandle>(socket));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket, 128) != 0) {
    const int error = ::WSAGetLastError();
    ::closesocket(socket);
    return make_unexpected(fmt::format("error {}", error));
  }
  int size = sizeof address;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
  return ListeningSocket{static_cast<SocketHandle>(socket), ntohs(address.sin_port)};
}

std::optional<AcceptedSocket> accept_connection(SocketHandle listener, std::chrono::milliseconds wait,
                                                std::chrono::milliseconds send_limit) {
  if (wait_readable(listener, wait) != SocketWait::Readable) return std::nullopt;
  sockaddr_in peer{};
  int size = sizeof peer;
  const SOCKET socket = ::accept(handle_of(listener), reinterpret_cast<sockaddr*>(&peer), &size);
  if (socket == INVALID_SOCKET) return std::nullopt;
  ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
  sockaddr_in local{};
  size = sizeof local;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size);
  const BOOL yes = TRUE;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
  const DWORD limit = static_cast<DWORD>(send_limit.count());
  ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
  return AcceptedSocket{static_cast<SocketHandle>(socket), endpoint_of(local), endpoint_of(peer)};
}

SocketWait wait_readable(SocketHandle socket, std::chrono::milliseconds wait) {
  WSAPOLLFD entry{handle_of(socket), POLLRDNORM, 0};
  const int ready = ::WSAPoll(&entry, 1, static_cast<INT>(std::max<long long>(0, wait.count())));
  if (ready == 0) return SocketWait::TimedOut;
  if (ready < 0) return SocketWait::Failed;
  return (entry.revents & (POLLRDNORM | POLLHUP)) ? SocketWait::Readable : SocketWait::Failed;
}

std::ptrdiff_t receive_some(SocketHandle socket, char* buffer, std::size_t size) {
  const int count = ::recv(handle_of(socket), buffer, static_cast<int>(std::min<std::size_t>(size, 1 << 30)), 0);
  return count == SOCKET_ERROR ? -1 : count;
}

bool send_all(SocketHandle socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const int count =
        ::send(handle_of(socket), bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 30)), 0);
    if (count == SOCKET_ERROR || count == 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

void shut_down_socket(SocketHandle socket) { ::shutdown(handle_of(socket), SD_BOTH); }

void shut_down_sending(SocketHandle socket) { ::shutdown(handle_of(socket), SD_SEND); }

void close_socket(SocketHandle socket) { ::closesocket(handle_of(socket)); }

}  // namespace zf
