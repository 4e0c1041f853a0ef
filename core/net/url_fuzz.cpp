// libFuzzer target: host_of_url on arbitrary bytes. Besides not crashing,
// a host returned for an http(s) address must parse again to itself (hosts
// of other schemes are opaque and follow other rules).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/net/url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto host = zf::net::host_of_url(input);
  if (host && host->empty()) std::abort();
  const auto scheme_end = input.find(':');
  const std::string scheme(input.substr(0, scheme_end == std::string_view::npos ? 0 : scheme_end));
  std::string lowered;
  for (char c : scheme) lowered.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  if (host && (lowered == "http" || lowered == "https")) {
    const auto again = zf::net::host_of_url("https://" + *host + "/");
    if (!again || *again != *host) std::abort();
  }
  return 0;
}
