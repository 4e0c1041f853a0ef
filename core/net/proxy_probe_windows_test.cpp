#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/net/proxy.hpp"
#include "core/nettest/scoped_env.hpp"

namespace zf::net {
namespace {

// Sets the two values of the per-user Internet Settings that the probe reads
// and puts back what was there before.
class InternetSettings : public ::testing::Test {
 protected:
  static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

  void SetUp() override {
    DWORD size = sizeof old_server_;
    had_server_ = ::RegGetValueW(HKEY_CURRENT_USER, kKey, L"ProxyServer", RRF_RT_REG_SZ, nullptr, old_server_,
                                 &size) == ERROR_SUCCESS;
    // RegGetValueW overwrites size with the number of bytes it stored, so it is set again before
    // the second call.
    size = sizeof old_enable_;
    had_enable_ = ::RegGetValueW(HKEY_CURRENT_USER, kKey, L"ProxyEnable", RRF_RT_REG_DWORD, nullptr, &old_enable_,
                                 &size) == ERROR_SUCCESS;
  }
  void TearDown() override {
    if (had_server_) {
      set_server(old_server_);
    } else {
      ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"ProxyServer");
    }
    if (had_enable_) {
      set_enable(old_enable_);
    } else {
      ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"ProxyEnable");
    }
  }

  void set_server(const std::wstring& value) {
    // The byte count includes the terminating zero: "a:1" is 4 wide characters, 8 bytes.
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"ProxyServer", REG_SZ, value.c_str(),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  void set_enable(DWORD value) {
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"ProxyEnable", REG_DWORD, &value, sizeof value),
              ERROR_SUCCESS);
  }

 private:
  wchar_t old_server_[1024] = {};
  DWORD old_enable_ = 0;
  bool had_server_ = false;
  bool had_enable_ = false;
};

TEST_F(InternetSettings, EnabledServerIsRead) {
  set_server(L"http=proxy.lan:3128;https=secure.lan:8443");
  set_enable(1);
  EXPECT_EQ(read_windows_proxy_server(), "http=proxy.lan:3128;https=secure.lan:8443");
  nettest::ScopedNoProxyEnv no_proxy_variables;
  EXPECT_EQ(discover_proxy(), (ProxyAddress{ProxyKind::kHttp, "secure.lan", 8443, std::nullopt, std::nullopt}));
}

TEST_F(InternetSettings, DisabledProxyGivesNothing) {
  set_server(L"proxy.lan:3128");
  set_enable(0);
  EXPECT_EQ(read_windows_proxy_server(), std::nullopt);
}

}  // namespace
}  // namespace zf::net
