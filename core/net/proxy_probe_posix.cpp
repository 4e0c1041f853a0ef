#include "core/net/proxy.hpp"

namespace zf::net {

// No Windows Internet Settings exist here, and no program named "reg" that
// happens to be on the search path is run.
std::optional<std::string> read_windows_proxy_server() { return std::nullopt; }

}  // namespace zf::net
