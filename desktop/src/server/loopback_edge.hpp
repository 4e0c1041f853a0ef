#pragma once
// What the loopback server checks and adds at its edge, beside the Host and
// token checks, so that other websites learn nothing from it: they may make
// a user's browser send it requests, but must not read the answers, frame
// the page or probe which cover pictures exist.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zf {

// The page's security policy as this server sends it: the window's policy
// (content_security_policy) and no framing by any other page.
std::string served_page_policy();

// Sent with every answer: no other origin may embed or read it as a
// resource (an <img> on another site gets nothing).
inline constexpr std::string_view kResourcePolicyHeader = "Cross-Origin-Resource-Policy";
inline constexpr std::string_view kResourcePolicy = "same-origin";

// True when the request's Sec-Fetch-Site value says another site (or another
// port of this machine, which browsers count as the same site) made it. A
// missing header (an older browser, a program) and "same-origin" or "none"
// (typed into the address bar) pass.
bool made_by_another_site(std::string_view sec_fetch_site);

// The listening socket's options: the port is this server's alone. (The
// HTTP library's default on Linux, SO_REUSEPORT, lets another listener of
// the same user share the port and receive some of its connections, and
// hides that a remembered port is taken.) One implementation per system.
void use_port_alone(std::uintptr_t socket);

// Whether a caller has gone: the HTTP library hands a request's handler no
// socket, only the connection's ports. `connection_socket` finds the accepted
// socket of the connection from 127.0.0.1:`remote_port` to `local_port`
// among this process's descriptors while its handler runs; none where the
// system cannot tell (Windows, where a socket is no numbered descriptor).
// `peer_closed` is true once the other end has closed the connection (end of
// stream, reset); it takes none of the connection's data.
std::optional<std::uintptr_t> connection_socket(int local_port, int remote_port);
bool peer_closed(std::uintptr_t socket);

}  // namespace zf
