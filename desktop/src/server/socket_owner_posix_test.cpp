#include "desktop/src/server/socket_owner.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zf {
namespace {

// 127.0.0.1 and 127.0.0.2 as the kernel keeps them (network byte order).
const std::uint32_t kLoopback = htonl(0x7F000001);
const std::uint32_t kOtherLoopback = htonl(0x7F000002);

// As /proc/net/tcp writes them on a little-endian machine: the server
// listening on 8787 (0x2253), its accepted socket, and two callers on ports
// 40000 (0x9C40, uid 1000) and 40001 (0x9C41, uid 65534).
constexpr const char* kTcp =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:2253 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1 1 0 100 0 0 10 0\n"
    "   1: 0100007F:2253 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000        0 2 1 0 20 4 30 10 -1\n"
    "   2: 0100007F:9C40 0100007F:2253 01 00000000:00000000 00:00000000 00000000  1000        0 3 1 0 20 4 30 10 -1\n"
    "   3: 0200007F:9C41 0100007F:2253 01 00000000:00000000 00:00000000 00000000 65534        0 4 1 0 20 4 30 10 -1\n";

constexpr const char* kTcp6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0000000000000000FFFF00000100007F:9C42 0000000000000000FFFF00000100007F:2253 01 00000000:00000000 00:00000000 00000000    42        0 5 1\n"
    "   1: 00000000000000000000000001000000:9C43 0000000000000000FFFF00000100007F:2253 01 00000000:00000000 00:00000000 00000000    43        0 6 1\n";

TEST(SocketOwner, FindsThePeersOwnRowInTheKernelsTables) {
  if (htonl(1) == 1) GTEST_SKIP() << "the table rows are written for a little-endian machine";
  const TcpEndpoint server{kLoopback, 8787};
  const struct {
    const char* table;
    TcpTableFamily family;
    TcpEndpoint peer;
    std::optional<std::uint32_t> owner;
  } cases[] = {
      {kTcp, TcpTableFamily::V4, {kLoopback, 40000}, 1000},
      {kTcp, TcpTableFamily::V4, {kOtherLoopback, 40001}, 65534},
      // The same port from another address, or not connected to this server.
      {kTcp, TcpTableFamily::V4, {kLoopback, 40001}, std::nullopt},
      {kTcp, TcpTableFamily::V4, {kLoopback, 8787}, std::nullopt},
      {kTcp, TcpTableFamily::V4, {kLoopback, 1}, std::nullopt},
      // A socket of both families connected to ::ffff:127.0.0.1.
      {kTcp6, TcpTableFamily::V6, {kLoopback, 40002}, 42},
      // ::1 is no IPv4 address.
      {kTcp6, TcpTableFamily::V6, {kLoopback, 40003}, std::nullopt},
      {kTcp, TcpTableFamily::V6, {kLoopback, 40000}, std::nullopt},
      {"", TcpTableFamily::V4, {kLoopback, 40000}, std::nullopt},
      {"garbage\n1: 0100007F:9C40 0100007F:2253 01 x x x\n", TcpTableFamily::V4, {kLoopback, 40000}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(socket_owner_in_table(c.table, c.family, server, c.peer), c.owner) << c.peer.port;
  }
}

TEST(SocketOwner, AConnectionOfThisProcessIsThisUsers) {
  // Both ends of a real connection: the table lookup on the live system.
  auto listener = listen_on_loopback(0);
  ASSERT_TRUE(listener) << listener.error();
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(listener->port));
  address.sin_addr.s_addr = kLoopback;
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  auto accepted = accept_connection(listener->socket, std::chrono::seconds(5), std::chrono::seconds(1));
  ASSERT_TRUE(accepted);
  EXPECT_TRUE(peer_is_this_user(accepted->local, accepted->peer));
  // A made-up peer has no row.
  EXPECT_FALSE(peer_is_this_user(accepted->local, TcpEndpoint{kLoopback, 1}));
  close_socket(accepted->socket);
  ::close(client);
  close_socket(listener->socket);
}

}  // namespace
}  // namespace zf
