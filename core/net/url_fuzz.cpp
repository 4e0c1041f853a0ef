// libFuzzer target: host_of_url on arbitrary bytes. Besides not crashing,
// a host it returns must parse again to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/net/url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto host = zf::net::host_of_url(input);
  if (host) {
    if (host->empty()) std::abort();
    const auto again = zf::net::host_of_url("https://" + *host + "/");
    if (!again || *again != *host) std::abort();
  }
  return 0;
}
