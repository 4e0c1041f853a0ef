#pragma once
// Whose program is at the other end of a loopback connection. The server
// serves only the user who started it: another user of the same machine
// could otherwise read a one-time address from a command line
// (/proc/*/cmdline) and trade the code first. Checked when a connection is
// accepted, before anything of it is read.
#include <cstdint>
#include <optional>
#include <string_view>

#include "desktop/src/server/loopback_socket.hpp"

namespace zf {

// True when the program that owns the connection's other end (`peer`,
// connected to `local`) runs as the user of this process. False when it runs
// as anyone else, and also when the system cannot tell (the connection is
// gone already, or its owner cannot be looked up). One implementation per
// system: Linux reads the kernel's socket tables, Windows asks for the
// owning process of the connection and compares that process's user.
bool peer_is_this_user(const TcpEndpoint& local, const TcpEndpoint& peer);

enum class TcpTableFamily { V4, V6 };

// The user id of the socket whose local end is `peer` and whose remote end is
// `local` in a table of the kernel's /proc/net/tcp (V4) or /proc/net/tcp6
// (V6, where an IPv4 connection shows as ::ffff:a.b.c.d) format; none when
// no row matches. Pure, for any text.
std::optional<std::uint32_t> socket_owner_in_table(std::string_view table, TcpTableFamily family,
                                                   const TcpEndpoint& local, const TcpEndpoint& peer);

}  // namespace zf
