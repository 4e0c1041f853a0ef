// libFuzzer target: parse_proxy_address and the server-text rules on
// arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/net/proxy.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto proxy = zf::net::parse_proxy_address(input)) {
    // Credentials come in pairs.
    if (proxy->user.has_value() != proxy->password.has_value()) std::abort();
  }
  (void)zf::net::proxy_from_server_text(input);
  return 0;
}
