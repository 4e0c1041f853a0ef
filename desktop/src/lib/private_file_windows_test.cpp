#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
#include <sddl.h>

#include "core/nettest/scoped_env.hpp"
#include "core/testing/temp_dir.hpp"
#include "desktop/src/lib/private_file.hpp"

namespace zf {
namespace {

// The SID of the user running the tests.
std::vector<unsigned char> current_user() {
  HANDLE token = nullptr;
  EXPECT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  EXPECT_TRUE(::GetTokenInformation(token, TokenUser, buffer.data(), size, &size));
  ::CloseHandle(token);
  return buffer;
}

// The SIDs (as text) that the file's access list allows anything, or the
// error.
std::vector<std::wstring> allowed_sids(const std::filesystem::path& file) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::vector<std::wstring> sids;
  if (::GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS) {
    return {L"error"};
  }
  if (!dacl) sids.push_back(L"no access list: everyone");
  for (WORD i = 0; dacl && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(dacl, i, &ace)) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    wchar_t* text = nullptr;
    ::ConvertSidToStringSidW(reinterpret_cast<PSID>(&allowed->SidStart), &text);
    sids.emplace_back(text);
    ::LocalFree(text);
  }
  ::LocalFree(descriptor);
  return sids;
}

// On Windows the access list names the user alone. Wine keeps no access
// lists of its own: it turns them into the file's Unix mode and reports the
// user and the system account for a file only its owner may use (and more
// for one others may read, such as a file written plainly), so the check is
// that nobody else is allowed.
TEST(PrivateFileWindows, NobodyButTheUserIsAllowed) {
  zf::testing::TempDir dir;
  const auto file = dir / L"状态" / L"browser-mode.json";
  ASSERT_TRUE(write_private_file(file, "first"));
  ASSERT_TRUE(write_private_file(file, "second"));
  EXPECT_EQ(read_private_file(file), "second");

  const auto user = current_user();
  wchar_t* user_text = nullptr;
  ASSERT_TRUE(::ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, &user_text));
  const std::wstring me(user_text);
  ::LocalFree(user_text);
  const std::wstring system = L"S-1-5-18";
  const auto sids = allowed_sids(file);
  EXPECT_NE(std::find(sids.begin(), sids.end(), me), sids.end());
  for (const auto& sid : sids) EXPECT_TRUE(sid == me || sid == system) << std::string(sid.begin(), sid.end());

  // A file written without an access list of its own is open to more.
  zf::testing::write_file(dir / L"plain.json", "x");
  const auto plain = allowed_sids(dir / L"plain.json");
  EXPECT_TRUE(std::any_of(plain.begin(), plain.end(), [&](const std::wstring& sid) { return sid != me && sid != system; }));
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST(PrivateFileWindows, StateFolderIsUnderTheLocalApplicationData) {
  nettest::ScopedEnv local("LOCALAPPDATA", "C:\\Users\\用户\\AppData\\Local");
  EXPECT_EQ(private_state_dir().value(), std::filesystem::path(L"C:\\Users\\用户\\AppData\\Local\\Zenfold"));
  nettest::ScopedEnv none("LOCALAPPDATA", std::nullopt);
  EXPECT_FALSE(private_state_dir());
}

}  // namespace
}  // namespace zf
