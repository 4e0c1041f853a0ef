// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include <gtest/gtest.h>

#include "desktop/src/server/socket_owner.hpp"

namespace zf {
namespace {

TEST(SocketOwner, AConnectionOfThisProcessIsThisUsers) {
  // The owning process of a real connection, from the system's TCP table.
  auto listener = listen_on_loopback(0);
  ASSERT_TRUE(listener) << listener.error();
  const SOCKET client = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(listener->port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  auto accepted = accept_connection(listener->socket, std::chrono::seconds(5), std::chrono::seconds(1));
  ASSERT_TRUE(accepted);
  EXPECT_TRUE(peer_is_this_user(accepted->local, accepted->peer));
  // A made-up peer has no row.
  EXPECT_FALSE(peer_is_this_user(accepted->local, TcpEndpoint{htonl(INADDR_LOOPBACK), 1}));
  close_socket(accepted->socket);
  ::closesocket(client);
  close_socket(listener->socket);
}

}  // namespace
}  // namespace zf
