// libFuzzer target: the parser of captured "reg query" output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/net/proxy.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto server = zf::net::parse_reg_proxy_output(input)) {
    if (server->empty()) std::abort();
  }
  return 0;
}
