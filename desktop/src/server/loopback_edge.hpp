#pragma once
// What the loopback server checks and adds at its edge, beside the Host and
// token checks, so that other websites learn nothing from it: they may make
// a user's browser send it requests, but must not read the answers, frame
// the page or probe which cover pictures exist.
#include <cstdint>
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

// The listening socket's options: the port is this server's alone (with
// SO_REUSEPORT another listener of the same user could share the port,
// receive some of its connections and hide that a remembered port is
// taken). One implementation per system.
void use_port_alone(std::uintptr_t socket);

// Whether a caller has gone: true once the other end of the accepted socket
// has closed the connection (end of stream, reset). It takes none of the
// connection's data, so a pipelined next request stays where it is.
bool peer_closed(std::uintptr_t socket);

}  // namespace zf
