#include "core/net/proxy.hpp"
#include "core/util/process.hpp"

namespace zf::net {

// "reg" from the system folder, without a console window (run_and_capture).
std::optional<std::string> read_windows_proxy_server() {
  const auto run =
      run_and_capture("reg", {"query", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings"});
  if (!run || run->exit_code != 0) return std::nullopt;
  return parse_reg_proxy_output(run->standard_output);
}

}  // namespace zf::net
