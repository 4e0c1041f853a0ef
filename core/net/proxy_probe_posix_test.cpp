#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/net/proxy.hpp"
#include "core/nettest/scoped_env.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/file.hpp"

namespace zf::net {
namespace {

TEST(ReadWindowsProxyServer, NeverStartsAProgramOutsideWindows) {
  // A "reg" on the search path that would report an enabled proxy and leave
  // a trace of having run.
  zf::testing::TempDir dir;
  const auto trace = dir.path() / "ran";
  zf::testing::write_file(dir.path() / "reg",
                          "#!/bin/sh\ntouch '" + trace.string() + "'\n"
                          "echo '    ProxyEnable    REG_DWORD    0x1'\necho '    ProxyServer    REG_SZ    127.0.0.1:3128'\n");
  std::filesystem::permissions(dir.path() / "reg", std::filesystem::perms::owner_all);
  nettest::ScopedNoProxyEnv no_proxy_variables;
  nettest::ScopedEnv path("PATH", dir.path().string());
  EXPECT_EQ(read_windows_proxy_server(), std::nullopt);
  EXPECT_EQ(discover_proxy(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(trace));
}

}  // namespace
}  // namespace zf::net
